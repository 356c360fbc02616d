// The IM service under load, on loopback:
//   1. The server program in its own process and 50 clients in this one, each sending 200
//      messages to its group and to a peer at once: messages per second and delivery latency,
//      with the load driver's checks (nothing lost, order kept, unread counts exact).
//   2. Paging back through 100,000 messages of one conversation (server in-process, one
//      client): the time per page.
// Arguments (all optional): clients messages-per-client history-size page-size.

#include "im/im_sdk.h"
#include "im/message_factory.h"
#include "im/ws_im_sdk.h"
#include "localserver/core/database.h"
#include "localserver/im/im_admin.h"
#include "localserver/im/im_load_driver.h"
#include "localserver/im/server_process.h"
#include "localserver/im/user_sig_codec.h"
#include "localserver/testing/test_server.h"
#include "localserver/websocket/web_socket_service.h"
#include "sdk/im/future_wait.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

constexpr auto kAdminKey = "bench-admin";
constexpr auto kSecret = "bench-signature-secret";

QUrl imUrl(localserver::TestServer& server)
{
    QUrl url = server.baseUrl();
    url.setScheme(QStringLiteral("ws"));
    url.setPath(QLatin1String(localserver::kImWebSocketPath));
    return url;
}

localserver::im::ImAdmin& adminOf(localserver::TestServer& server)
{
    return *server.context().services().find<localserver::im::ImAdmin>();
}

int runLoad(int clients, int messagesPerClient)
{
    QTemporaryDir dataDir;
    ServerProcess server(dataDir.path(),
                         {QStringLiteral("im_signature_secret=") + QLatin1String(kSecret)});
    if (!dataDir.isValid() || !server.start()) {
        std::fprintf(stderr, "cannot start %s\n", qPrintable(ServerProcess::programPath()));
        return 1;
    }
    ImLoadDriver::Config config;
    config.serviceUrl = server.imUrl();
    config.clients = clients;
    config.messagesPerClient = messagesPerClient;
    config.groupSize = 10;
    config.window = qEnvironmentVariableIntValue("IM_BENCH_WINDOW") > 0
                        ? qEnvironmentVariableIntValue("IM_BENCH_WINDOW")
                        : 4;
    config.signatureFor = [](const QString& userId) {
        return localserver::im::UserSigCodec(kSecret).issue(
            {1, userId, QDateTime::currentSecsSinceEpoch() + 3600});
    };
    ImLoadDriver driver(config);
    QString error;
    if (!driver.prepare(&error)) {
        std::fprintf(stderr, "prepare: %s\n", qPrintable(error));
        return 1;
    }
    auto report = driver.run(600000);
    driver.checkUnread(report);
    std::printf("load: %d clients x %d messages: %d acknowledged in %.2f s = %.0f messages/s; "
                "%d deliveries (%.0f/s); delivery latency p50 %.1f ms, p99 %.1f ms\n",
                clients, messagesPerClient, report.acknowledged, report.seconds,
                report.messagesPerSecond, report.deliveries, report.deliveries / report.seconds,
                report.p50LatencyMs, report.p99LatencyMs);
    std::printf("load checks: failed %d, lost %d, duplicates %d, out of order %d, unread "
                "mismatches %d%s%s\n",
                report.failed, report.expectedDeliveries - report.deliveries, report.duplicates,
                report.outOfOrder, report.unreadMismatches, report.error.isEmpty() ? "" : ", ",
                qPrintable(report.error));
    return report.clean() ? 0 : 1;
}

int runPaging(int historySize, int pageSize)
{
    localserver::TestServer server(QJsonObject{{"im_admin_key", kAdminKey}});
    auto& admin = adminOf(server);
    admin.setProfile(QStringLiteral("writer"), QStringLiteral("Writer"), {});
    admin.setProfile(QStringLiteral("reader"), QStringLiteral("Reader"), {});
    QElapsedTimer timer;
    timer.start();
    {
        localserver::Transaction transaction(server.context().database());
        localserver::im::ImAdmin::Injection injection;
        injection.from = QStringLiteral("writer");
        injection.toUser = QStringLiteral("reader");
        for (int i = 0; i < historySize; ++i) {
            injection.message = *im::MessageFactory::text(QStringLiteral("message %1").arg(i)).data;
            if (!admin.injectMessage(injection).ok()) {
                std::fprintf(stderr, "could not store message %d\n", i);
                return 1;
            }
        }
        transaction.commit();
    }
    std::printf("paging: %d messages stored in %.1f s\n", historySize, timer.elapsed() / 1000.0);

    im::WsImSdk reader;
    im::InitOptions options;
    options.serviceUrl = imUrl(server);
    options.requestTimeoutMs = 60000;
    if (!im::testing::await(reader.initialize(1, nullptr, options)).ok() ||
        !im::testing::await(
             reader.login(QStringLiteral("reader"),
                          admin.issueUserSig(QStringLiteral("reader")).data->userSig))
             .ok()) {
        std::fprintf(stderr, "reader could not log in\n");
        return 1;
    }
    im::HistoryQuery query{im::ConversationType::C2c, QStringLiteral("writer"), pageSize,
                           std::nullopt};
    QList<double> pageMs;
    int seen = 0;
    qint64 expectedSeq = historySize;
    timer.restart();
    for (;;) {
        QElapsedTimer page;
        page.start();
        const auto result = im::testing::await(reader.messageManager().loadHistory(query), 60000);
        pageMs.append(page.nsecsElapsed() / 1e6);
        if (!result.ok()) {
            std::fprintf(stderr, "page failed: %d %s\n", result.code, qPrintable(result.desc));
            return 1;
        }
        if (result.data->isEmpty()) {
            pageMs.removeLast();
            break;
        }
        for (auto it = result.data->crbegin(); it != result.data->crend(); ++it) {
            if (it->seqNumber() != expectedSeq--) {
                std::fprintf(stderr, "gap or repeat at seq %lld\n", it->seqNumber());
                return 1;
            }
        }
        seen += static_cast<int>(result.data->size());
        query.anchor = result.data->first();
    }
    const double total = timer.elapsed() / 1000.0;
    QList<double> sorted = pageMs;
    std::sort(sorted.begin(), sorted.end());
    const auto at = [&](double share) {
        return sorted.at(qMin<qsizetype>(sorted.size() - 1, qsizetype(share * sorted.size())));
    };
    double firstTenth = 0;
    double lastTenth = 0;
    const qsizetype tenth = qMax<qsizetype>(1, pageMs.size() / 10);
    for (qsizetype i = 0; i < tenth; ++i) {
        firstTenth += pageMs.at(i);
        lastTenth += pageMs.at(pageMs.size() - 1 - i);
    }
    std::printf("paging: %d messages in %lld pages of %d in %.1f s; per page mean %.2f ms, p50 "
                "%.2f ms, p99 %.2f ms; newest tenth %.2f ms, oldest tenth %.2f ms\n",
                seen, qsizetype(pageMs.size()), pageSize, total, total * 1000 / pageMs.size(),
                at(0.5), at(0.99), firstTenth / tenth, lastTenth / tenth);
    return seen == historySize ? 0 : 1;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsEmpty("VARMESH_BINARY_DIR")) {
        qputenv("VARMESH_BINARY_DIR",
                QFileInfo(QCoreApplication::applicationDirPath() + QStringLiteral("/.."))
                    .absoluteFilePath()
                    .toUtf8());
    }
    const QStringList args = app.arguments();
    const auto arg = [&](int index, int fallback) {
        return args.size() > index ? args.at(index).toInt() : fallback;
    };
    const int loadResult = runLoad(arg(1, 50), arg(2, 200));
    const int pagingResult = runPaging(arg(3, 100000), arg(4, 20));
    return loadResult != 0 || pagingResult != 0 ? 1 : 0;
}
