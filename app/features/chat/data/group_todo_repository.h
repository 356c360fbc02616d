#pragma once

#include "core/state/provider.h"
#include "features/chat/models/group_todo_item.h"
#include "features/chat/models/group_todo_list_result.h"

#include <QCoroTask>
#include <QDateTime>
#include <QString>

#include <optional>

class AppApiClient;
class TokenStorage;

// The backend client of a group conversation's shared to-dos. Every call needs the stored access
// token (without one it fails with "errorUnauthorized" and sends nothing) and fails with a
// GroupTodoException: "errorUnauthorized" (UNAUTHORIZED, FORBIDDEN), "errorInvalidRequest"
// (INVALID_REQUEST, NOT_GROUP_CONVERSATION, INVALID_CONVERSATION) or "errorRequestFailed"
// (anything else, also an answer that cannot be read, which is logged as an error). After each
// change the backend tells the group through the IM service; how that went is only logged.
class GroupTodoRepository final {
public:
    GroupTodoRepository(AppApiClient& api, TokenStorage& tokens);

    // The first 100 to-dos, completed ones included.
    QCoro::Task<GroupTodoListResult> fetchList(QString conversationId);
    // The title is sent trimmed; the source message's id only when non-empty, its sequence
    // number only when above 0.
    QCoro::Task<GroupTodoItem> createTodo(QString conversationId, QDateTime createdAt,
                                          std::optional<QString> sourceMessageId,
                                          std::optional<qint64> sourceMessageSeq, QString title);
    QCoro::Task<GroupTodoItem> completeTodo(QString conversationId, QString todoId);
    // The id the backend says it deleted, else `todoId`.
    QCoro::Task<QString> deleteTodo(QString conversationId, QString todoId);

private:
    QCoro::Task<QString> requireToken();

    AppApiClient& m_api;
    TokenStorage& m_tokens;
};

extern const Provider<GroupTodoRepository> groupTodoRepositoryProvider;
