// What sending every backend request at most once costs in connections: the real AppApiClient
// sends GET, POST, PUT, PATCH and DELETE in turn to a loopback server, once with the connection
// kept alive between answers and once with a server that closes it after each answer (what a
// new connection per request would cost). Printed: the requests sent, the connections the server
// saw for them, and the median time of one request in each case.
// Arguments (optional): rounds of the five methods per case (default 100).

#include "app/core/network/api_base_url.h"
#include "core/logger/app_logger.h"
#include "core/network/app_api_client.h"
#include "support/temp_preference_store.h"
#include "support/wait_for_task.h"

#include <QAbstractHttpServer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QHttpServerRequest>
#include <QJsonObject>
#include <QSet>
#include <QTcpSocket>

#include <algorithm>
#include <cstdio>

namespace {

// Answers every request with a small OK envelope and counts the connections it is asked on.
class CountingServer final : public QAbstractHttpServer {
public:
    explicit CountingServer(bool closeAfterAnswer)
        : m_closeAfterAnswer(closeAfterAnswer)
    {
        m_port = listen(QHostAddress::LocalHost, 0);
    }

    QString baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }
    qsizetype connections() const { return m_clientPorts.size(); }

protected:
    bool handleRequest(const QHttpServerRequest&, QTcpSocket* socket) override
    {
        m_clientPorts.insert(socket->peerPort());
        const QByteArray body = R"({"code":"OK","message":"","data":{}})";
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                      QByteArray::number(body.size()) + "\r\n" +
                      (m_closeAfterAnswer ? "Connection: close\r\n" : "") + "\r\n" + body);
        if (m_closeAfterAnswer) {
            socket->disconnectFromHost();
        }
        return true;
    }
    void missingHandler(const QHttpServerRequest&, QTcpSocket*) override {}

private:
    bool m_closeAfterAnswer;
    quint16 m_port = 0;
    QSet<quint16> m_clientPorts;
};

QJsonObject identity(const QJsonObject& data)
{
    return data;
}

struct Figures {
    int requests = 0;
    qsizetype connections = 0;
    double medianUs = 0;
};

Figures run(bool closeAfterAnswer, int rounds)
{
    CountingServer server(closeAfterAnswer);
    useApiBaseUrl(server.baseUrl());
    TempPreferenceStore preferences;
    AppApiClient client(preferences.store(), nullptr);
    const QJsonObject body{{QStringLiteral("remark"), QStringLiteral("Ann")}};
    const QString token = QStringLiteral("bench-token");
    QList<qint64> timesNs;
    QElapsedTimer clock;
    const auto timed = [&](auto task) {
        clock.start();
        waitForTask(std::move(task));
        timesNs.append(clock.nsecsElapsed());
    };
    // One request brings the client up (common parameters, device id) before anything counts.
    waitForTask(client.get(QStringLiteral("/warm-up"), identity));
    for (int round = 0; round < rounds; ++round) {
        timed(client.get(QStringLiteral("/contacts"), identity));
        AppApiClient::PostOptions options{.body = body};
        timed(client.post(QStringLiteral("/contacts/requests"), identity, std::move(options)));
        timed(client.put(QStringLiteral("/contacts/7/remark"), identity, body, token));
        timed(client.patch(QStringLiteral("/users/me"), identity, body, token));
        timed(client.deleteResource(QStringLiteral("/contacts/7"), identity, token));
    }
    std::sort(timesNs.begin(), timesNs.end());
    return Figures{.requests = int(timesNs.size()) + 1,
                   .connections = server.connections(),
                   .medianUs = timesNs.at(timesNs.size() / 2) / 1000.0};
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 100;
    AppLogger::init([](const QString&) {});

    const Figures keptAlive = run(false, rounds);
    const Figures closing = run(true, rounds);
    std::printf("requests %d\n", keptAlive.requests);
    std::printf("connections_kept_alive %lld\n", qint64(keptAlive.connections));
    std::printf("connections_new_per_request %lld\n", qint64(closing.connections));
    std::printf("request_median_us_kept_alive %.0f\n", keptAlive.medianUs);
    std::printf("request_median_us_new_connection %.0f\n", closing.medianUs);
    return 0;
}
