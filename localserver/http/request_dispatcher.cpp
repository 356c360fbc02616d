/*
 * Carries a request from its parsed head to its logged answer. admit() decides from the head how
 * much body may be read, and dispatch() starts the coroutine run(), which matches the route again
 * and passes the request through the development guard, the JSON check and injected faults before
 * its handler. Plain and asynchronous handlers return a response that send() logs and writes;
 * stream handlers write through a StreamResponder and are logged when they end. After a co_await
 * the dispatcher or the socket may be gone, so run() checks before it goes on.
 */
#include "localserver/http/request_dispatcher.h"

#include "localserver/core/secret_masker.h"
#include "localserver/core/secret_tokens.h"
#include "localserver/core/server_context.h"
#include "localserver/core/server_log.h"
#include "localserver/http/api_error.h"
#include "localserver/http/api_router.h"
#include "localserver/http/http_connection.h"
#include "localserver/http/http_writer.h"
#include "localserver/http/stream_responder.h"

#include <QCoroTimer>
#include <QDateTime>
#include <QMetaEnum>

#include <chrono>

namespace localserver {

namespace {

// Builds the Allow header from the enum's key names, so Post becomes POST. This relies on
// HttpMethod being registered with Qt's meta-object system.
QByteArray methodNames(const QList<HttpMethod>& methods)
{
    QByteArrayList names;
    for (HttpMethod method : methods)
        names.append(
            QByteArray(QMetaEnum::fromType<HttpMethod>().valueToKey(int(method))).toUpper());
    return names.join(", ");
}

ApiResponse internalError()
{
    return ApiError::internal().toResponse();
}

} // namespace

RequestDispatcher::RequestDispatcher(ServerContext& context, const ApiRouter& router,
                                     QObject* parent)
    : QObject(parent)
    , m_context(context)
    , m_router(router)
{}

// Sends nothing itself. The empty Admission returned for an unmatched path or a refused
// development call means "read no body"; run() later works out the actual 404, 405 or 403.
RequestDispatcher::Admission RequestDispatcher::admit(const ApiRequest& head) const
{
    const ApiRouter::Match match = m_router.match(head.method(), head.encodedPath());
    if (match.kind != ApiRouter::Match::Kind::Found)
        return {};
    if (ApiRouter::isDevPath(match.route->pattern.text()) &&
        (!m_context.devMode() || guardDevSurface(head)))
        return {};
    // The route's limit reads the path's arguments (an upload's object key), as its handler does.
    ApiRequest routed = head;
    routed.setRoute(match.route->pattern.text(), match.args);
    try {
        // Only an ApiError becomes a refusal; any other exception from the route's limit passes on
        // to the caller.
        return {match.route->maxBodyBytes(routed), std::nullopt};
    } catch (const ApiError& error) {
        return {-1, error.toResponse()};
    }
}

void RequestDispatcher::dispatch(ApiRequest request, HttpConnection* connection)
{
    // Runs synchronously up to its first co_await; only delayed or asynchronous answers outlive
    // this call, and they hold the connection through a QPointer.
    run(std::move(request), QPointer<HttpConnection>(connection));
}

void RequestDispatcher::refuse(const ApiRequest& request, HttpConnection* connection,
                               const ApiResponse& response)
{
    // The flag is set on a copy because the request is const; send() passes it to the writer,
    // which adds "Connection: close" and disconnects.
    ApiRequest closing = request;
    closing.setClosesConnection(true);
    send(closing, connection ? connection->socket() : nullptr, response,
         QDateTime::currentMSecsSinceEpoch());
}

// The request is taken by value so that the coroutine frame owns it across each co_await; a
// reference could dangle once dispatch() returns. The connection is only watched, not owned.
QCoro::Task<> RequestDispatcher::run(ApiRequest request, QPointer<HttpConnection> connection)
{
    QPointer self(this);
    // Whatever way the handling ends, the connection learns that its exchange is over.
    const struct Finish {
        // Its own QPointer turns null if the connection is deleted while the handler waits, so the
        // destructor then skips the call.
        QPointer<HttpConnection> connection;
        ~Finish()
        {
            if (connection)
                connection->answerFinished();
        }
    } finish{connection};
    QPointer<QTcpSocket> socket = connection ? connection->socket() : nullptr;
    const qint64 startedMs = QDateTime::currentMSecsSinceEpoch();
    const ApiRouter::Match match = m_router.match(request.method(), request.encodedPath());

    if (match.kind == ApiRouter::Match::Kind::MethodNotAllowed) {
        ApiResponse response = ApiResponse::error(
            405, QStringLiteral("METHOD_NOT_ALLOWED"),
            request.methodName() + QStringLiteral(" is not allowed on ") + request.path());
        response.headers.append({"Allow", methodNames(match.allowedMethods)});
        send(request, socket, response, startedMs);
        co_return;
    }
    const bool isDev = match.route && ApiRouter::isDevPath(match.route->pattern.text());
    // With dev mode off, a matched development route gets the same 404 as an unknown path.
    if (match.kind == ApiRouter::Match::Kind::NotFound || (isDev && !m_context.devMode())) {
        send(request, socket,
             ApiResponse::error(404, QStringLiteral("NOT_FOUND"),
                                QStringLiteral("no such path: ") + request.path()),
             startedMs);
        co_return;
    }
    // Must come before the fault lookup and the handler: both work with the route pattern or the
    // path's arguments set here.
    request.setRoute(match.route->pattern.text(), match.args);

    if (isDev) {
        if (const std::optional<ApiResponse> refusal = guardDevSurface(request)) {
            send(request, socket, *refusal, startedMs);
            co_return;
        }
    }
    if (request.declaresJsonBody()) {
        try {
            // Called for its exception only: a malformed body is answered before a fault is taken
            // or the handler runs.
            request.jsonBody();
        } catch (const ApiError& error) {
            send(request, socket, error.toResponse(), startedMs);
            co_return;
        }
    }

    // Development routes are exempt, so an injected fault cannot delay or replace their answers.
    if (!isDev) {
        const std::optional<Fault> fault =
            m_context.faults().take(request.methodName(), request.routePattern(), request.path());
        if (fault) {
            // A fault may delay, answer, or do both. With a delay of 200 and no answer of its own,
            // the real handler runs after 200 ms, and the logged time includes the wait.
            if (fault->delayMs > 0) {
                co_await QCoro::sleepFor(std::chrono::milliseconds(fault->delayMs));
                if (!self || !socket)
                    co_return;
            }
            if (fault->answers()) {
                send(request, socket,
                     ApiResponse::error(fault->status, fault->code, fault->message), startedMs);
                co_return;
            }
        }
    }

    const ApiRouter::AnyHandler& handler = match.route->handler;
    std::optional<ApiResponse> response;
    // This branch never suspends the coroutine, so it needs no new check of the dispatcher and
    // socket.
    if (const auto* plain = std::get_if<ApiRouter::Handler>(&handler)) {
        try {
            response = (*plain)(request);
        } catch (const ApiError& error) {
            response = error.toResponse();
        } catch (const std::exception& error) {
            qCWarning(lcServer) << "handler of" << request.routePattern()
                                << "failed:" << error.what();
            response = internalError();
        } catch (...) {
            response = internalError();
        }
    } else if (const auto* async = std::get_if<ApiRouter::AsyncHandler>(&handler)) {
        // The handler is copied into this frame: the router may not outlive a late answer.
        const ApiRouter::AsyncHandler call = *async;
        // The failure is kept instead of being answered in the catch, so that the check below
        // comes first for success and failure alike. If the socket has gone, the exchange ends
        // without a log line.
        std::exception_ptr failure;
        try {
            response = co_await call(request);
        } catch (...) {
            failure = std::current_exception();
        }
        if (!self || !socket)
            co_return;
        if (failure) {
            // Rethrown only to sort it by type: an ApiError keeps its own answer, anything else
            // becomes the internal error, with the exception's text going to the log and not to
            // the client.
            try {
                std::rethrow_exception(failure);
            } catch (const ApiError& error) {
                response = error.toResponse();
            } catch (const std::exception& error) {
                qCWarning(lcServer)
                    << "handler of" << request.routePattern() << "failed:" << error.what();
                response = internalError();
            } catch (...) {
                response = internalError();
            }
        }
    } else {
        // Copied for the same reason as the asynchronous handler. The responder also lives in this
        // frame, so the reference given to the handler stays valid until its task ends.
        const ApiRouter::StreamHandler call = std::get<ApiRouter::StreamHandler>(handler);
        StreamResponder stream(socket, request.requestId());
        std::exception_ptr failure;
        try {
            co_await call(request, stream);
        } catch (...) {
            failure = std::current_exception();
        }
        // The socket is not checked here, because StreamResponder tests it before writing; a
        // stream whose client left is therefore still logged.
        if (!self)
            co_return;
        // An ordinary error answer is possible only while the handler has neither begun the stream
        // nor ended the answer.
        if (failure && !stream.hasBegun() && !stream.isFinished()) {
            try {
                std::rethrow_exception(failure);
            } catch (const ApiError& error) {
                stream.respond(error.toResponse());
            } catch (const std::exception& error) {
                qCWarning(lcServer)
                    << "stream of" << request.routePattern() << "failed:" << error.what();
                stream.respond(internalError());
            } catch (...) {
                stream.respond(internalError());
            }
        } else if (failure) {
            qCWarning(lcServer) << "stream of" << request.routePattern() << "failed after it began";
            // A status already sent cannot be changed, so the client learns of the failure from
            // the cut connection.
            stream.abort();
        } else if (!stream.hasBegun() && !stream.isFinished()) {
            // The handler returned without answering at all; without this the client would be left
            // waiting.
            stream.respond(internalError());
        } else {
            // Does nothing if the handler already ended the answer; otherwise sends the final
            // chunk.
            stream.finish();
        }
        // Logged at the end, so the time covers the whole stream. The status is 0 if the handler
        // aborted before beginning.
        logExchange(request, stream.status(), {}, startedMs);
        co_return;
    }
    // Each branch that gets here has set the response, so the dereference holds.
    send(request, socket, *response, startedMs);
}

// An empty result means the call may go on; otherwise it holds the 403 to send.
std::optional<ApiResponse> RequestDispatcher::guardDevSurface(const ApiRequest& request) const
{
    if (!request.isFromLoopback())
        return ApiError::forbidden(QStringLiteral("the development surface is loopback only"))
            .toResponse();
    const QByteArray expected = m_context.devKey().toUtf8();
    // Without the empty check, an unset key would be matched by an empty header; with it, a server
    // without a key refuses every development call.
    if (expected.isEmpty() || !SecretTokens::equals(request.header("x-dev-key"), expected))
        return ApiError::forbidden(QStringLiteral("missing or wrong X-Dev-Key")).toResponse();
    return std::nullopt;
}

void RequestDispatcher::send(const ApiRequest& request, QTcpSocket* socket,
                             const ApiResponse& response, qint64 startedMs)
{
    // Logging comes before the socket check, so an answer that can no longer be delivered still
    // leaves its line. Only JSON bodies are passed on for logging.
    logExchange(request, response.status, response.isJson() ? response.body : QByteArray(),
                startedMs);
    if (!socket || socket->state() != QAbstractSocket::ConnectedState)
        return;
    HttpWriter::writeResponse(*socket, response, request.requestId(), request.closesConnection());
}

void RequestDispatcher::logExchange(const ApiRequest& request, int status,
                                    const QByteArray& responseBody, qint64 startedMs) const
{
    qCInfo(lcServer).noquote() << request.methodName() << request.encodedPath() << status
                               << QStringLiteral("(%1 ms)").arg(
                                      QDateTime::currentMSecsSinceEpoch() - startedMs)
                               << "X-Request-ID:" << request.requestId();
    // Bodies are logged at debug level only, and go through SecretMasker first.
    if (!lcServer().isDebugEnabled())
        return;
    if (!request.body().isEmpty())
        qCDebug(lcServer).noquote()
            << "request body:" << SecretMasker::maskedBodyText(request.body());
    if (!responseBody.isEmpty())
        qCDebug(lcServer).noquote()
            << "response body:" << SecretMasker::maskedBodyText(responseBody);
}

} // namespace localserver
