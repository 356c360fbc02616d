/*
 * Sends a conversation's to-do requests to the backend and turns the outcome into models or a
 * GroupTodoException. Each public method first awaits the stored token, then starts an API call
 * and hands its task to mapped(), which translates failures into message keys. The three changes
 * decode their answer into a ChangeAnswer, so the result and the details of the IM notice travel
 * together until logImSync() writes the latter to the log. Nothing is kept between calls except
 * references to the API client and the token storage.
 */
#include "features/chat/data/group_todo_repository.h"

#include "core/logger/app_logger.h"
#include "core/logger/log_stack_trace.h"
#include "core/network/api_exception.h"
#include "core/network/app_api_client.h"
#include "core/network/iso_date_time.h"
#include "core/network/json_decode_error.h"
#include "core/state/provider_container.h"
#include "core/storage/token_storage.h"
#include "features/chat/models/group_todo_exception.h"

#include <QJsonValue>
#include <QUrl>

const Provider<GroupTodoRepository>
    groupTodoRepositoryProvider(QStringLiteral("groupTodoRepository"), [](Ref& ref) {
        return std::make_unique<GroupTodoRepository>(ref.watch(appApiClientProvider),
                                                     ref.watch(tokenStorageProvider));
    });

namespace {

// These are message keys, not texts to show; mapped() and requireToken() put them into the
// exception.
const QString kUnauthorized = QStringLiteral("errorUnauthorized");
const QString kInvalidRequest = QStringLiteral("errorInvalidRequest");
const QString kRequestFailed = QStringLiteral("errorRequestFailed");

// What a change answers: the to-do (or the deleted id) and how the IM notice went.
template <class Result> struct ChangeAnswer {
    // A GroupTodoItem for create and complete, the deleted id as text for delete.
    Result result;
    QString syncMessageId;
    QString syncError;
};

// Encodes the id so that it stays a single path segment: "a/b" becomes "a%2Fb" instead of adding a
// level to the route. The encoded bytes are plain ASCII, so reading them as Latin-1 loses nothing.
QString pathSegment(const QString& id)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(id));
}

QString todosPath(const QString& conversationId)
{
    return u"/conversations/" + pathSegment(conversationId) + u"/todos";
}

QString todoPath(const QString& conversationId, const QString& todoId)
{
    return todosPath(conversationId) + u'/' + pathSegment(todoId);
}

// Only logged, so a member of another type counts as absent.
QString optionalText(const QJsonObject& data, const QString& key)
{
    const QJsonValue value = data.value(key);
    return value.isString() ? value.toString() : QString();
}

// Missing sync members become empty strings and never fail the decoding, because the change itself
// has its own result and the notice is secondary.
template <class Result> ChangeAnswer<Result> withSync(const QJsonObject& data, Result result)
{
    return {std::move(result), optionalText(data, QStringLiteral("im_sync_message_id")),
            optionalText(data, QStringLiteral("im_sync_error"))};
}

// Decoder for create and complete. Unlike the sync members, the item is required: without a
// readable one there is nothing to return, so it throws and the caller gets a failed change.
ChangeAnswer<GroupTodoItem> itemAnswer(const QJsonObject& data)
{
    const QJsonValue item = data.value(QStringLiteral("item"));
    if (!item.isObject()) {
        throw JsonDecodeError("item must be an object");
    }
    const auto todo = GroupTodoItem::fromApiJson(item.toObject());
    if (!todo) {
        throw JsonDecodeError("item is not a readable to-do");
    }
    return withSync(data, *todo);
}

// A missing or non-text id is tolerated here and comes out empty; deleteTodo() then falls back to
// the id it was asked to delete.
ChangeAnswer<QString> deletedAnswer(const QJsonObject& data)
{
    return withSync(data, optionalText(data, QStringLiteral("deleted_id")));
}

// Chooses the key from the backend's error code alone, not from the HTTP status. A code not listed
// here, such as "NOT_FOUND", ends up as the general request failure.
QString keyOf(const ApiException& error)
{
    const QString& code = error.code();
    if (code == u"UNAUTHORIZED" || code == u"FORBIDDEN") {
        return kUnauthorized;
    }
    if (code == u"INVALID_REQUEST" || code == u"NOT_GROUP_CONVERSATION" ||
        code == u"INVALID_CONVERSATION") {
        return kInvalidRequest;
    }
    return kRequestFailed;
}

// Runs one call and turns its failures into GroupTodoException.
template <class Result> QCoro::Task<Result> mapped(QCoro::Task<Result> call, QString failureLog)
{
    // Set by whichever handler runs. Success leaves through co_return, so the throw at the end is
    // reached only with a key in place.
    std::optional<QString> failureKey;
    try {
        // The await has to stand inside the try: a failure held by the task is rethrown here, not
        // where the task was created.
        co_return co_await std::move(call);
    } catch (const ApiException& error) {
        failureKey = keyOf(error);
    } catch (const std::exception& error) {
        // Only failures that are not an ApiException are logged here, with a stack trace; an
        // answer from the backend with an error code is translated without a log entry.
        AppLogger::e(failureLog, error, LogStackTrace::current());
        failureKey = kRequestFailed;
    }
    throw GroupTodoException(*failureKey);
}

// The message id takes precedence: if it is present, an error text beside it is not logged. With
// both empty the backend said nothing about the notice, which gets its own warning. The outcome of
// the change is not affected by any of these branches.
template <class Result> void logImSync(const ChangeAnswer<Result>& answer, const QString& action)
{
    if (!answer.syncMessageId.isEmpty()) {
        AppLogger::d(u"Group todo IM sync " + action + u" message_id=" + answer.syncMessageId);
    } else if (!answer.syncError.isEmpty()) {
        AppLogger::w(u"Group todo IM sync failed for " + action + u": " + answer.syncError);
    } else {
        AppLogger::w(u"Group todo IM sync missing for " + action +
                     u"; check server TENCENT_IM_* (SDK app id, secret, admin id imported in "
                     u"console)");
    }
}

} // namespace

// Both objects are held by reference, so they must outlive the repository and the calls still
// running on it.
GroupTodoRepository::GroupTodoRepository(AppApiClient& api, TokenStorage& tokens)
    : m_api(api)
    , m_tokens(tokens)
{}

QCoro::Task<QString> GroupTodoRepository::requireToken()
{
    const std::optional<QString> token = co_await m_tokens.readAccessToken();
    // A stored but empty token counts as being signed out, so no request goes out with an empty
    // credential.
    if (!token || token->isEmpty()) {
        throw GroupTodoException(kUnauthorized);
    }
    co_return *token;
}

QCoro::Task<GroupTodoListResult> GroupTodoRepository::fetchList(QString conversationId)
{
    // Awaited outside mapped(), so the unauthorized key thrown for a missing token reaches the
    // caller as it is and cannot be replaced by the general failure.
    const QString token = co_await requireToken();
    AppApiClient::GetOptions options;
    options.accessToken = token;
    // The window is fixed: a conversation with 130 to-dos yields at most 100 of them, and no
    // further page is requested.
    options.query = {{QStringLiteral("include_completed"), QStringLiteral("true")},
                     {QStringLiteral("limit"), QStringLiteral("100")},
                     {QStringLiteral("offset"), QStringLiteral("0")}};
    co_return co_await mapped(
        m_api.get(todosPath(conversationId), &GroupTodoListResult::fromApiJson, options),
        QStringLiteral("Fetch group todos failed"));
}

QCoro::Task<GroupTodoItem> GroupTodoRepository::createTodo(QString conversationId,
                                                           QDateTime createdAt,
                                                           std::optional<QString> sourceMessageId,
                                                           std::optional<qint64> sourceMessageSeq,
                                                           QString title)
{
    // The coroutine may suspend here and resume after the caller's statement has ended. The
    // parameters are therefore taken by value; references to the caller's temporaries could dangle
    // by the time the body is filled.
    const QString token = co_await requireToken();
    AppApiClient::PostOptions options;
    options.accessToken = token;
    options.body.insert(QStringLiteral("conversation_id"), conversationId);
    options.body.insert(QStringLiteral("title"), title.trimmed());
    // The two source fields are checked independently, so either can be sent without the other. An
    // absent, empty or non-positive value leaves the member out of the body altogether rather than
    // sending null or 0.
    if (sourceMessageId && !sourceMessageId->isEmpty()) {
        options.body.insert(QStringLiteral("source_message_id"), *sourceMessageId);
    }
    if (sourceMessageSeq && *sourceMessageSeq > 0) {
        options.body.insert(QStringLiteral("source_message_seq"), *sourceMessageSeq);
    }
    // Milliseconds times 1000 gives microseconds: 1500 ms after the epoch is passed as 1500000.
    // The epoch count does not depend on the time zone of createdAt, so a local time and the same
    // moment in UTC are sent alike.
    options.body.insert(QStringLiteral("created_at"),
                        iso_date_time::formatUtc(createdAt.toMSecsSinceEpoch() * 1000));
    const auto answer =
        co_await mapped(m_api.post(todosPath(conversationId), itemAnswer, std::move(options)),
                        QStringLiteral("Create group todo failed"));
    // Reached only when the change succeeded, since mapped() throws otherwise; a failed change
    // therefore leaves no IM sync entry.
    logImSync(answer, QStringLiteral("create"));
    co_return answer.result;
}

QCoro::Task<GroupTodoItem> GroupTodoRepository::completeTodo(QString conversationId, QString todoId)
{
    const QString token = co_await requireToken();
    AppApiClient::PostOptions options;
    options.accessToken = token;
    options.body.insert(QStringLiteral("conversation_id"), conversationId);
    // The suffix is added after the encoded to-do id, so it stays a separate segment whatever the
    // id contains. The answer has the same shape as for create, hence the shared decoder.
    const auto answer = co_await mapped(
        m_api.post(todoPath(conversationId, todoId) + u"/complete", itemAnswer, std::move(options)),
        QStringLiteral("Complete group todo failed"));
    logImSync(answer, QStringLiteral("complete"));
    co_return answer.result;
}

QCoro::Task<QString> GroupTodoRepository::deleteTodo(QString conversationId, QString todoId)
{
    const QString token = co_await requireToken();
    const auto answer = co_await mapped(
        m_api.deleteResource(todoPath(conversationId, todoId), deletedAnswer, token),
        QStringLiteral("Delete group todo failed"));
    logImSync(answer, QStringLiteral("delete"));
    // An empty id means the answer did not name one. The call did succeed, so the requested id is
    // returned and the caller can still remove the right entry.
    co_return answer.result.isEmpty() ? todoId : answer.result;
}
