#pragma once

#include <QString>

#include <optional>

namespace im {

enum class LoginStatus : int { LoggedIn = 1, LoggingIn = 2, LoggedOut = 3 };

enum class ConversationType : int { None = 0, C2c = 1, Group = 2 };

enum class ElemType : int {
    None = 0,
    Text = 1,
    Custom = 2,
    Image = 3,
    Sound = 4,
    Video = 5,
    File = 6,
    Location = 7,
    Face = 8,
    GroupTips = 9,
    Merger = 10,
    GroupReport = 11,
    Stream = 12,
};

enum class MessageStatus : int { Sending = 1, Sent = 2, SendFailed = 3, Recalled = 6 };

// The Parts set only 0 and 2 and treat every other value as muted.
enum class ReceiveOption : int {
    ReceiveAndNotify = 0,
    DoNotReceive = 1,
    ReceiveWithoutNotify = 2,
    ReceiveWithoutNotifyExceptMentions = 3,
    DoNotReceiveExceptMentions = 4,
};

enum class GroupAtType : int { AtMe = 1, AtAll = 2, AtAllAndMe = 3 };

enum class GroupTipsType : int { Joined = 1, Invited = 2, Left = 3, Removed = 4, InfoChanged = 7 };

enum class GroupChangeType : int { Name = 1 };

enum class ImageVariantType : int { Thumbnail = 1, Large = 2, Original = 3 };

enum class GroupAddOption : int { Forbidden = 0, Approval = 1, Any = 2 };

enum class MemberFilter : int { All = 0, Owner = 1, Ordinary = 2 };

enum class HistoryDirection : int { Older = 0, Newer = 1 };

namespace member_role {
// Only the owner's value is read by the application; a missing role reads as 0.
inline constexpr int kNone = 0;
inline constexpr int kOrdinary = 1;
inline constexpr int kOwner = 400;
} // namespace member_role

// The one group type the service creates; the others exist for records of other origin.
inline constexpr auto kWorkGroupType = "Work";

// Stands for every member in a mention list.
inline constexpr auto kMentionAll = "__all__";

// Group type names and their numbers in the cache form ("Public" 0 ... "Community" 5).
std::optional<int> groupTypeNumber(const QString& name);
std::optional<QString> groupTypeName(int number);

bool isValidReceiveOption(qint64 value);

QString groupAddOptionName(GroupAddOption option);
std::optional<GroupAddOption> groupAddOptionFromName(const QString& name);

QString memberFilterName(MemberFilter filter);
std::optional<MemberFilter> memberFilterFromName(const QString& name);

} // namespace im
