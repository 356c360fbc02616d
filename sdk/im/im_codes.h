/*
 * Names the numeric codes that ImResult::code carries, so that callers compare against names
 * instead of bare numbers.
 */
#pragma once

namespace im::code {

// ImResult::ok() compares with a literal 0, so this value cannot change on its own.
inline constexpr int kOk = 0;
// Reserved for the push layer (sdk/push), which answers like a platform without a push provider.
inline constexpr int kPushUnsupported = -1;

inline constexpr int kRecallTimeLimit = 10031;
inline constexpr int kBlockedByRecipient = 120001;
inline constexpr int kRecipientInBlacklist = 120002;
inline constexpr int kNotFriends = 120003;

inline constexpr int kNotInitialized = 90001;
inline constexpr int kNotLoggedIn = 90002;
inline constexpr int kInvalidParameter = 90003;
inline constexpr int kNoConnection = 90004;
inline constexpr int kTimeout = 90005;
// ImPromise answers with this when its last copy goes away unanswered, so a waiting future still
// gets a result.
inline constexpr int kCancelled = 90006;
// LocalMessageStore reports its failures under this one code; the text tells them apart.
inline constexpr int kLocalStoreError = 90007;
inline constexpr int kInvalidMessageState = 90008;

inline constexpr int kUserSigInvalid = 91001;
inline constexpr int kUserSigExpired = 91002;
inline constexpr int kAppIdMismatch = 91003;
inline constexpr int kSessionReplaced = 91004;
inline constexpr int kNotGroupMember = 91010;
inline constexpr int kNotGroupOwner = 91011;
inline constexpr int kGroupNotFound = 91012;
inline constexpr int kUserNotFound = 91013;
inline constexpr int kConversationNotFound = 91014;
inline constexpr int kMessageNotFound = 91015;
inline constexpr int kTooLarge = 91016;
inline constexpr int kRecallNotAllowed = 91017;

} // namespace im::code
