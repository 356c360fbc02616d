/*
 * Handles listing, creating, completing and deleting the to-dos of a group conversation. Each
 * handler authenticates the caller and checks the membership before it reads or changes a to-do;
 * the group id from that check later addresses the IM event. A change runs in its own transaction,
 * then goes to the sync sender, whose outcome is merged into the answer. Invalid input and missing
 * to-dos leave a handler as a thrown ApiError, before anything is committed or sent.
 */
#include "localserver/todos/todo_endpoints.h"

#include "localserver/accounts/user_store.h"
#include "localserver/core/database.h"
#include "localserver/core/iso_time.h"
#include "localserver/core/secret_tokens.h"
#include "localserver/core/server_context.h"
#include "localserver/http/api_error.h"
#include "localserver/http/api_request.h"
#include "localserver/http/api_router.h"
#include "localserver/http/json_fields.h"
#include "localserver/http/page_request.h"
#include "localserver/todos/todo_access.h"
#include "localserver/todos/todo_store.h"
#include "localserver/todos/todo_sync_sender.h"

#include <QJsonArray>

namespace localserver {

namespace {

// Integers that a JSON number holds exactly.
constexpr qint64 kMaxSequence = (qint64(1) << 53) - 1;

ApiError todoNotFound()
{
    return ApiError::notFound(QStringLiteral("TODO_NOT_FOUND"), QStringLiteral("no such to-do"));
}

// A body may name its conversation; it must then be the one of the path.
void checkBodyConversation(const ApiRequest& request, const QString& conversationId)
{
    const auto named =
        JsonFields::optionalString(request.jsonBody(), QStringLiteral("conversation_id"));
    // A body without the member passes; only a differing id is refused.
    if (named && *named != conversationId) {
        throw ApiError::invalidRequest(
            QStringLiteral("conversation_id differs from the conversation of the path"));
    }
}

bool includeCompleted(const ApiRequest& request)
{
    const QString key = QStringLiteral("include_completed");
    // A missing parameter means that completed to-dos are included. One that is present must be
    // exact after trimming: " true " is accepted, while "True" and an empty value are refused.
    if (!request.hasQueryValue(key)) {
        return true;
    }
    const QString value = request.queryValue(key).trimmed();
    if (value == u"true") {
        return true;
    }
    if (value == u"false") {
        return false;
    }
    throw ApiError::invalidRequest(QStringLiteral("include_completed must be true or false"));
}

QJsonObject changeAnswer(QJsonObject data, const TodoSyncSender::Outcome& sync)
{
    // The message id decides alone: when it is empty the error text is reported, so an answer
    // carries exactly one of the two members.
    if (!sync.messageId.isEmpty()) {
        data.insert(QStringLiteral("im_sync_message_id"), sync.messageId);
    } else {
        data.insert(QStringLiteral("im_sync_error"), sync.error);
    }
    return data;
}

} // namespace

TodoEndpoints::TodoEndpoints(ServerContext& context, TodoAccess& access, TodoStore& store,
                             TodoSyncSender& sync)
    : m_context(context)
    , m_access(access)
    , m_store(store)
    , m_sync(sync)
{}

// The handlers capture `this`, so this object must live as long as the router can call them.
void TodoEndpoints::registerRoutes(ApiRouter& router)
{
    const QString todos = QStringLiteral("/conversations/{conversationId}/todos");
    router.api(HttpMethod::Get, todos, [this](const ApiRequest& request) { return list(request); });
    router.api(HttpMethod::Post, todos,
               [this](const ApiRequest& request) { return create(request); });
    router.api(HttpMethod::Post, todos + QStringLiteral("/{todoId}/complete"),
               [this](const ApiRequest& request) { return complete(request); });
    router.api(HttpMethod::Delete, todos + QStringLiteral("/{todoId}"),
               [this](const ApiRequest& request) { return remove(request); });
}

QString TodoEndpoints::displayName(const QString& userId)
{
    // Looked up on each call. Without a user store or a matching user the name is empty, and the
    // request goes on.
    UserStore* users = m_context.services().find<UserStore>();
    const auto user = users ? users->findById(userId) : std::nullopt;
    return user ? user->displayName : QString();
}

ApiResponse TodoEndpoints::list(const ApiRequest& request)
{
    const QString caller = m_context.authenticate(request);
    const QString conversationId = request.pathArg(QStringLiteral("conversationId"));
    // The group id is not needed here; the call is made for the exception it throws to
    // non-members.
    m_access.requireMember(conversationId, caller);
    const bool completed = includeCompleted(request);
    const PageRequest page = PageRequest::fromQuery(request);
    QJsonArray items;
    for (const TodoRecord& todo :
         m_store.page(conversationId, completed, page.limit, page.offset)) {
        items.append(todo.toJson());
    }
    // Both counts cover the whole conversation, whatever the filter and page. With three to-dos,
    // one of them completed, include_completed=false and limit=1 give one item, a total of 3 and
    // an active_count of 2.
    return ApiResponse::ok({{QStringLiteral("items"), items},
                            {QStringLiteral("total"), m_store.count(conversationId)},
                            {QStringLiteral("active_count"), m_store.activeCount(conversationId)},
                            {QStringLiteral("conversation_id"), conversationId}});
}

ApiResponse TodoEndpoints::create(const ApiRequest& request)
{
    const QString caller = m_context.authenticate(request);
    const QString conversationId = request.pathArg(QStringLiteral("conversationId"));
    const QString groupId = m_access.requireMember(conversationId, caller);
    checkBodyConversation(request, conversationId);
    const QJsonObject body = request.jsonBody();

    TodoRecord todo;
    todo.conversationId = conversationId;
    // Trimmed before the length check, so a title of blanks is refused and surrounding blanks do
    // not count. The size is in UTF-16 units: a character outside the basic plane, such as most
    // emoji, counts as two.
    todo.title = JsonFields::requiredString(body, QStringLiteral("title")).trimmed();
    if (todo.title.isEmpty() || todo.title.size() > kMaxTitleLength) {
        throw ApiError::invalidRequest(
            QStringLiteral("title must have 1 to %1 characters").arg(kMaxTitleLength));
    }
    todo.sourceMessageId = JsonFields::optionalString(body, QStringLiteral("source_message_id"));
    // An empty id is treated as not given, so it is neither stored nor sent as an empty string.
    if (todo.sourceMessageId && todo.sourceMessageId->isEmpty()) {
        todo.sourceMessageId.reset();
    }
    if (todo.sourceMessageId && todo.sourceMessageId->size() > kMaxSourceMessageIdLength) {
        throw ApiError::invalidRequest(QStringLiteral("source_message_id is too long"));
    }
    // The upper bound of 2^53 - 1 keeps the number exact for clients that read JSON numbers as
    // doubles.
    todo.sourceMessageSeq =
        JsonFields::optionalInteger(body, QStringLiteral("source_message_seq"), 1, kMaxSequence);
    const auto createdAt = JsonFields::optionalString(body, QStringLiteral("created_at"));
    if (createdAt) {
        // A client's time is parsed and written out again, so the stored text has the same form as
        // one taken from the server clock.
        const QDateTime time = fromIsoTime(*createdAt);
        if (!time.isValid()) {
            throw ApiError::invalidRequest(QStringLiteral("created_at is not a date-time"));
        }
        todo.createdAt = toIsoTime(time);
    } else {
        todo.createdAt = toIsoTime(m_context.clock().now());
    }
    todo.id = QStringLiteral("todo_") + SecretTokens::urlSafe(16);
    todo.creatorUserId = caller;
    // The name is stored with the to-do as it is now; toJson() later shows this copy, not the
    // user's current name.
    todo.creatorName = displayName(caller);
    {
        // The count and the insert share one transaction, so the limit is checked against the
        // state the row is added to. With 999 to-dos the insert goes ahead and makes 1000; the
        // next attempt throws before the commit.
        Transaction transaction(m_context.database());
        if (m_store.count(conversationId) >= kMaxTodosPerConversation) {
            throw ApiError::conflict(QStringLiteral("TODO_LIMIT_REACHED"),
                                     QStringLiteral("a conversation keeps at most %1 to-dos")
                                         .arg(kMaxTodosPerConversation));
        }
        m_store.insert(todo);
        transaction.commit();
    }
    // The to-do is already committed, so an outcome without a message id changes the answer only
    // and does not take the to-do back.
    const auto sync =
        m_sync.send(groupId, QStringLiteral("created"), todo, caller, todo.creatorName);
    return ApiResponse::ok(changeAnswer({{QStringLiteral("item"), todo.toJson()}}, sync));
}

ApiResponse TodoEndpoints::complete(const ApiRequest& request)
{
    const QString caller = m_context.authenticate(request);
    const QString conversationId = request.pathArg(QStringLiteral("conversationId"));
    const QString groupId = m_access.requireMember(conversationId, caller);
    checkBodyConversation(request, conversationId);
    // The search is bound to the conversation just checked, so the id of another group's to-do is
    // answered as not found.
    auto todo = m_store.find(conversationId, request.pathArg(QStringLiteral("todoId")));
    if (!todo) {
        throw todoNotFound();
    }
    // Completing again succeeds without a write or an event, so a repeated request keeps the first
    // completer and time.
    if (todo->isCompleted) {
        return ApiResponse::ok(changeAnswer(
            {{QStringLiteral("item"), todo->toJson()}},
            {QString(), QStringLiteral("the to-do was already completed; nothing was sent")}));
    }
    // The loaded record is updated first and then used for the row, the event and the answer, so
    // all three carry the same time and name.
    todo->isCompleted = true;
    todo->completedAt = toIsoTime(m_context.clock().now());
    todo->completedByUserId = caller;
    todo->completedByName = displayName(caller);
    {
        Transaction transaction(m_context.database());
        m_store.markCompleted(*todo);
        transaction.commit();
    }
    const auto sync =
        m_sync.send(groupId, QStringLiteral("completed"), *todo, caller, todo->completedByName);
    return ApiResponse::ok(changeAnswer({{QStringLiteral("item"), todo->toJson()}}, sync));
}

ApiResponse TodoEndpoints::remove(const ApiRequest& request)
{
    const QString caller = m_context.authenticate(request);
    const QString conversationId = request.pathArg(QStringLiteral("conversationId"));
    const QString groupId = m_access.requireMember(conversationId, caller);
    const auto todo = m_store.find(conversationId, request.pathArg(QStringLiteral("todoId")));
    if (!todo) {
        throw todoNotFound();
    }
    {
        Transaction transaction(m_context.database());
        m_store.remove(conversationId, todo->id);
        transaction.commit();
    }
    const auto sync =
        m_sync.send(groupId, QStringLiteral("deleted"), *todo, caller, displayName(caller));
    // The answer names only the id; the whole item goes into the event call.
    return ApiResponse::ok(changeAnswer({{QStringLiteral("deleted_id"), todo->id}}, sync));
}

} // namespace localserver
