#pragma once

#include "localserver/http/api_response.h"

namespace localserver {

class ApiRequest;
class ApiRouter;
class ServerContext;
class TodoAccess;
class TodoStore;
class TodoSyncSender;

// The to-dos of a group conversation (token; present members only):
//   GET    /conversations/{id}/todos?include_completed&limit&offset
//   POST   /conversations/{id}/todos {title, created_at?, source_message_id?,
//                                     source_message_seq?, conversation_id?}
//   POST   /conversations/{id}/todos/{todoId}/complete
//   DELETE /conversations/{id}/todos/{todoId}
// Each change is committed before its IM event goes out and before the answer, which says how
// the event went ("im_sync_message_id" or "im_sync_error").
class TodoEndpoints {
public:
    static constexpr int kMaxTitleLength = 2000;
    static constexpr int kMaxSourceMessageIdLength = 128;
    static constexpr int kMaxTodosPerConversation = 1000;

    TodoEndpoints(ServerContext& context, TodoAccess& access, TodoStore& store,
                  TodoSyncSender& sync);

    void registerRoutes(ApiRouter& router);

private:
    ApiResponse list(const ApiRequest& request);
    ApiResponse create(const ApiRequest& request);
    ApiResponse complete(const ApiRequest& request);
    ApiResponse remove(const ApiRequest& request);

    QString displayName(const QString& userId);

    ServerContext& m_context;
    TodoAccess& m_access;
    TodoStore& m_store;
    TodoSyncSender& m_sync;
};

} // namespace localserver
