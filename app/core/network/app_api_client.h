#pragma once

#include "core/l10n/system_locale.h"
#include "core/network/api_event_stream.h"
#include "core/network/api_raw_response.h"
#include "core/network/common_params_builder.h"
#include "core/network/reply_handle.h"
#include "core/network/request_cancellation.h"
#include "core/state/provider.h"

#include <QByteArray>
#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

class PackageInfo;
class PreferenceStore;

// The one client of the backend's HTTP JSON API. It joins the configured base URL,
// "/api/app/v1" and the path, adds the common parameters and headers and the bearer token,
// resends once with a refreshed token after a 401, and unwraps the envelope: the decoder gets
// the `data` object of a successful answer. Failures: ApiException (a failed envelope or an
// undecodable body), JsonDecodeError (envelope members of the wrong type), TextDecodeError
// (a body that does not decode in its charset), ApiTransportError (no answer), or whatever the
// decoder throws. Bodies are logged with their secrets masked and cut to a length. An answer is
// read up to a bound (api_limits); past it the reply is aborted and the call fails with
// ApiException "RESPONSE_TOO_LARGE". Every request is sent at most once, whatever its method:
// when the connection closes before an answer it fails (ApiTransportError) instead of arriving
// twice; the caller's next attempt is a new request with its own X-Request-ID. No time-outs, no
// caching.
class AppApiClient final : public QObject {
    Q_OBJECT

public:
    // Gives a new access token after a 401 answered to a request that carried
    // `rejectedAccessToken`, or nullopt.
    using AccessTokenRefresher =
        std::function<QCoro::Task<std::optional<QString>>(QString rejectedAccessToken)>;
    // Receives the final answer of a POST before anything else is done with it.
    using RawResponseHandler = std::function<void(const ApiRawResponse&)>;
    using QueryItems = QList<std::pair<QString, QString>>;

    struct GetOptions {
        QString accessToken{};
        QString language{}; // the `language` parameter and header; the system language when empty
        QueryItems query{}; // after the common parameters; a key replaces a common one
    };

    struct PostOptions {
        QString accessToken{};
        QJsonObject body{}; // merged over the common parameters
        RawResponseHandler onRawResponse{};
        // Aborts the reply; the call then fails with ApiTransportError.
        QPointer<RequestCancellation> cancellation{};
    };

    AppApiClient(PreferenceStore& preferences, const PackageInfo* packageInfo,
                 SystemLocaleSource systemLocale = system_locale::current,
                 QObject* parent = nullptr);
    ~AppApiClient() override;

    // Installed by the auth state holder; until then a 401 is final.
    void setAccessTokenRefresher(AccessTokenRefresher refresher);

    // The coroutines behind these take every argument explicitly: default arguments of a
    // coroutine are destroyed twice by GCC 12.
    template <class Decoder> auto get(QString path, Decoder decoder, GetOptions options = {})
    {
        return decodeWith(std::move(decoder), sendForData(getRequest(path, options), {}));
    }

    template <class Decoder> auto post(QString path, Decoder decoder, PostOptions options = {})
    {
        Request request =
            bodyRequest(QByteArrayLiteral("POST"), path, options.body, options.accessToken);
        request.cancellation = options.cancellation;
        return decodeWith(std::move(decoder),
                          sendForData(std::move(request), std::move(options.onRawResponse)));
    }

    template <class Decoder>
    auto put(QString path, Decoder decoder, QJsonObject body, QString accessToken = {})
    {
        return decodeWith(
            std::move(decoder),
            sendForData(bodyRequest(QByteArrayLiteral("PUT"), path, body, accessToken), {}));
    }

    template <class Decoder>
    auto patch(QString path, Decoder decoder, QJsonObject body, QString accessToken = {})
    {
        return decodeWith(
            std::move(decoder),
            sendForData(bodyRequest(QByteArrayLiteral("PATCH"), path, body, accessToken), {}));
    }

    // DELETE: headers only, no common parameters in the URL and no body.
    template <class Decoder>
    auto deleteResource(QString path, Decoder decoder, QString accessToken = {})
    {
        return decodeWith(std::move(decoder), sendForData(deleteRequest(path, accessToken), {}));
    }

    // A POST answered with server-sent events. Fails before giving the stream: ApiException
    // when the status is not 200 (read from the body's envelope when it has one),
    // ApiTransportError when there is no answer.
    QCoro::Task<std::unique_ptr<ApiEventStream>> postSse(QString path, QJsonObject body,
                                                         QString accessToken)
    {
        return postSse(std::move(path), std::move(body), std::move(accessToken), nullptr);
    }
    // The same, stopped by `cancellation`: before the answer's head the call then fails with
    // ApiTransportError, afterwards the stream ends as if cancelled.
    QCoro::Task<std::unique_ptr<ApiEventStream>>
    postSse(QString path, QJsonObject body, QString accessToken,
            QPointer<RequestCancellation> cancellation);

    // The URL of `path` with the given query merged over any query the path already has.
    QUrl buildUrl(const QString& path, const QueryItems& query = {}) const;

private:
    struct Request {
        QByteArray method{};
        QString logMethod{};
        QUrl url{};
        std::optional<QJsonObject> body{};
        QString accessToken{};
        QString language{}; // of the common parameters; the system language when empty
        bool eventStream = false;
        QPointer<RequestCancellation> cancellation{};
    };

    // The answer to an event-stream request: its reply, and the whole body when the status is
    // not 200.
    struct EventStreamAnswer {
        ReplyHandle reply{};
        QByteArray body{};
    };

    template <class Decoder>
    static auto decodeWith(Decoder decoder, QCoro::Task<QJsonObject> data)
        -> QCoro::Task<std::invoke_result_t<Decoder&, const QJsonObject&>>
    {
        co_return decoder(co_await std::move(data));
    }

    CommonParamsBuilder& ensureCommonParams();
    Request getRequest(const QString& path, const GetOptions& options);
    Request bodyRequest(const QByteArray& method, const QString& path, const QJsonObject& body,
                        const QString& accessToken);
    Request deleteRequest(const QString& path, const QString& accessToken);

    QCoro::Task<QJsonObject> sendForData(Request request, RawResponseHandler onRawResponse);
    QCoro::Task<ApiRawResponse> sendOnce(Request request, QString accessToken);
    QCoro::Task<EventStreamAnswer> openEventStream(Request request, QString accessToken,
                                                   QPointer<RequestCancellation> cancellation);
    QNetworkReply* startReply(const Request& request, const QString& accessToken);
    static void abortOnCancel(QNetworkReply* reply,
                              const QPointer<RequestCancellation>& cancellation);
    bool mayRetryWith(const std::optional<QString>& refreshed, const QString& sent) const;

    QNetworkAccessManager m_network;
    PreferenceStore& m_preferences;
    const PackageInfo* m_packageInfo;
    SystemLocaleSource m_systemLocale;
    std::unique_ptr<CommonParamsBuilder> m_commonParams;
    AccessTokenRefresher m_accessTokenRefresher;
};

extern const Provider<AppApiClient> appApiClientProvider;
