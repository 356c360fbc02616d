#pragma once

#include "localserver/translation/translation_preference_store.h"

namespace localserver {

class ApiRequest;
struct ApiResponse;
class ServerContext;
struct TranslationDirectory;

// A one-to-one chat's translation language, set by one side and read by the other:
//   PUT /conversations/{conversationId}/translation-preference   {"target_language"}
//   GET /users/{peerUserId}/translation-preference?conversation_id=c2c_<peerUserId>
// The GET answers the language the peer chose for the chat with the caller, else the peer's
// own default.
class TranslationPreferenceEndpoints {
public:
    TranslationPreferenceEndpoints(ServerContext& context, const TranslationDirectory& directory,
                                   TranslationPreferenceStore& preferences);

    ApiResponse put(const ApiRequest& request);
    ApiResponse get(const ApiRequest& request);

private:
    ServerContext& m_context;
    const TranslationDirectory& m_directory;
    TranslationPreferenceStore& m_preferences;
};

} // namespace localserver
