// The IM service under load, on loopback, printing one "name value" line per figure:
//   1. The server program in its own process and 50 clients, each sending 200 messages to its
//      group and to a peer at once: messages per second and delivery latency, with the load
//      driver's checks (nothing lost, order kept, unread counts exact). The clients run in
//      IM_BENCH_PROCESSES worker processes (default one per core; 1 runs them here), so that the
//      clients' own work does not cap what the server shows. Each client sends its next message
//      once the last one is acknowledged (IM_BENCH_WINDOW sends in flight, default 1), as a
//      person's client does; with more in flight the delivery time is the queue's length, not the
//      service's speed. The CPU times of the server and of the clients per message, the share of
//      one core the server got and the machine's load average are printed beside the rates: the
//      server runs on one thread, so on a busy machine its share of a core, not its work, sets
//      the rate.
//   2. Paging back through 100,000 messages of one conversation (server in-process, one
//      client): the time per page.
// Arguments (all optional): clients messages-per-client history-size page-size; a history size
// of 0 leaves the paging out.

#include "im/im_sdk.h"
#include "im/message_factory.h"
#include "im/wire_json.h"
#include "im/ws_im_sdk.h"
#include "localserver/core/database.h"
#include "localserver/im/im_admin.h"
#include "localserver/im/im_load_driver.h"
#include "localserver/im/raw_im_client.h"
#include "localserver/im/server_process.h"
#include "localserver/im/user_sig_codec.h"
#include "localserver/testing/test_server.h"
#include "localserver/websocket/web_socket_service.h"
#include "sdk/im/future_wait.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <limits>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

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

constexpr int kGroupSize = 10;

ImLoadDriver::Config loadConfig(const QUrl& url, int clients, int messagesPerClient)
{
    ImLoadDriver::Config config;
    config.serviceUrl = url;
    config.clients = clients;
    config.messagesPerClient = messagesPerClient;
    config.groupSize = kGroupSize;
    config.window = qEnvironmentVariableIntValue("IM_BENCH_WINDOW") > 0
                        ? qEnvironmentVariableIntValue("IM_BENCH_WINDOW")
                        : 1;
    config.signatureFor = [](const QString& userId) {
        return localserver::im::UserSigCodec(kSecret).issue(
            {1, userId, QDateTime::currentSecsSinceEpoch() + 3600});
    };
    return config;
}

void printLoad(const ImLoadDriver::Report& report, int clients, int messagesPerClient)
{
    std::printf("load_clients %d\nload_messages_per_client %d\nmessages_acknowledged %d\n"
                "messages_per_second %.0f\ndeliveries_per_second %.0f\np50_delivery_ms %.1f\n"
                "p99_delivery_ms %.1f\n",
                clients, messagesPerClient, report.acknowledged, report.messagesPerSecond,
                report.deliveries / report.seconds, report.p50LatencyMs, report.p99LatencyMs);
    std::printf("sends_failed %d\nmessages_lost %d\nmessages_duplicated %d\n"
                "messages_out_of_order %d\nunread_mismatches %d\n",
                report.failed, report.expectedDeliveries - report.deliveries, report.duplicates,
                report.outOfOrder, report.unreadMismatches);
    if (!report.error.isEmpty()) {
        std::fprintf(stderr, "load: %s\n", qPrintable(report.error));
    }
}

// CPU time (user and system) of this process so far, in milliseconds.
double ownCpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto ms = [](const timeval& time) {
        return double(time.tv_sec) * 1000.0 + double(time.tv_usec) / 1000.0;
    };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// The machine's load average over the last minute.
double loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    return file.open(QIODevice::ReadOnly) ? file.readAll().split(' ').value(0).toDouble() : -1;
}

// One worker process: its share of the clients logs in, says "ready", waits for "go" on its
// standard input, sends, and writes its report (counts and every latency) to `reportPath`.
int runWorker(const QStringList& args)
{
    const QUrl url(args.at(0));
    const int first = args.at(1).toInt();
    const int count = args.at(2).toInt();
    ImLoadDriver::Config config = loadConfig(url, args.at(3).toInt(), args.at(4).toInt());
    config.firstHosted = first;
    config.hosted = count;
    ImLoadDriver driver(config);
    QString error;
    if (!driver.prepare(&error)) {
        std::fprintf(stderr, "worker %d: %s\n", first, qPrintable(error));
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    std::string line;
    std::getline(std::cin, line);
    const double cpuBefore = ownCpuMs();
    auto report = driver.run(600000);
    const double cpuMs = ownCpuMs() - cpuBefore;
    driver.checkUnread(report);
    QJsonArray latencies;
    for (const qint64 latency : std::as_const(report.latenciesNs)) {
        latencies.append(latency);
    }
    const QJsonObject json{{"acknowledged", report.acknowledged},
                           {"failed", report.failed},
                           {"expected", report.expectedDeliveries},
                           {"deliveries", report.deliveries},
                           {"duplicates", report.duplicates},
                           {"outOfOrder", report.outOfOrder},
                           {"unreadMismatches", report.unreadMismatches},
                           {"startNs", report.startNs},
                           {"lastAckNs", report.lastAckNs},
                           {"error", report.error},
                           {"cpuMs", cpuMs},
                           {"latenciesNs", latencies}};
    QFile file(args.at(5));
    if (!file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(json).toJson()) < 0) {
        return 1;
    }
    return 0;
}

// The users and groups of the load, made by the administrator before any worker starts.
bool prepareAccounts(const QUrl& url, const ImLoadDriver::Config& config)
{
    RawImClient admin;
    if (!admin.open(url) ||
        admin.request(QStringLiteral("adminLogin"), {{"adminKey", kAdminKey}}).value("code") != 0) {
        return false;
    }
    QJsonArray users;
    for (int i = 0; i < config.clients; ++i) {
        const QString id = ImLoadDriver::userIdOf(i);
        users.append(im::toJson(im::UserProfile{id, id, {}}));
    }
    if (admin.request(QStringLiteral("admin.importUsers"), {{"users", users}}).value("code") != 0) {
        return false;
    }
    const auto groups = ImLoadDriver::groupsOf(config);
    for (auto it = groups.cbegin(); it != groups.cend(); ++it) {
        im::CreateGroupParams params;
        params.groupID = it.key();
        params.groupName = it.key();
        for (const auto& member : it.value().mid(1)) {
            params.initialMembers.append({member});
        }
        const QJsonObject answer =
            admin.request(QStringLiteral("admin.createGroup"),
                          {{"ownerId", it.value().first()}, {"params", im::toJson(params)}});
        if (answer.value("code") != 0) {
            return false;
        }
    }
    return true;
}

// CPU time (user and system) that a process of this machine has used so far, in milliseconds.
double cpuMsOf(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) {
        return 0;
    }
    // The fields after the command name, which may itself hold spaces.
    const QByteArray line = stat.readAll();
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13) {
        return 0;
    }
    const double ticks = fields.at(11).toDouble() + fields.at(12).toDouble();
    return ticks * 1000.0 / double(sysconf(_SC_CLK_TCK));
}

// Runs the load in worker processes; `serverCpuMs` gets the server's CPU time from "go" to the
// end, `clientCpuMs` the workers' own while they sent and received.
ImLoadDriver::Report runWorkers(const QUrl& url, const ImLoadDriver::Config& config, int processes,
                                qint64 serverPid, double* serverCpuMs, double* clientCpuMs)
{
    ImLoadDriver::Report total;
    QTemporaryDir reports;
    std::vector<std::unique_ptr<QProcess>> workers;
    const int share = (config.clients + processes - 1) / processes;
    for (int first = 0; first < config.clients; first += share) {
        auto worker = std::make_unique<QProcess>();
        worker->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        worker->start(QCoreApplication::applicationFilePath(),
                      {QStringLiteral("--worker"), url.toString(), QString::number(first),
                       QString::number(qMin(share, config.clients - first)),
                       QString::number(config.clients), QString::number(config.messagesPerClient),
                       reports.filePath(QString::number(first))});
        workers.push_back(std::move(worker));
    }
    for (const auto& worker : workers) {
        if (!worker->waitForReadyRead(120000) ||
            !worker->readLine().startsWith(QByteArrayLiteral("ready"))) {
            total.error = QStringLiteral("a worker did not get ready");
            return total;
        }
    }
    const double serverCpuBefore = cpuMsOf(serverPid);
    for (const auto& worker : workers) {
        worker->write("go\n");
        // Written now, not when this process next runs its event loop.
        worker->waitForBytesWritten(5000);
    }
    total.startNs = std::numeric_limits<qint64>::max();
    for (int first = 0; first < config.clients; first += share) {
        const auto& worker = workers.at(first / share);
        worker->waitForFinished(900000);
        QFile file(reports.filePath(QString::number(first)));
        if (worker->exitCode() != 0 || !file.open(QIODevice::ReadOnly)) {
            total.error = QStringLiteral("worker %1 failed").arg(first);
            continue;
        }
        const QJsonObject part = QJsonDocument::fromJson(file.readAll()).object();
        total.acknowledged += part.value("acknowledged").toInt();
        total.failed += part.value("failed").toInt();
        total.expectedDeliveries += part.value("expected").toInt();
        total.deliveries += part.value("deliveries").toInt();
        total.duplicates += part.value("duplicates").toInt();
        total.outOfOrder += part.value("outOfOrder").toInt();
        total.unreadMismatches += part.value("unreadMismatches").toInt();
        *clientCpuMs += part.value("cpuMs").toDouble();
        total.startNs = qMin(total.startNs, part.value("startNs").toInteger());
        total.lastAckNs = qMax(total.lastAckNs, part.value("lastAckNs").toInteger());
        if (total.error.isEmpty()) {
            total.error = part.value("error").toString();
        }
        for (const auto& latency : part.value("latenciesNs").toArray()) {
            total.latenciesNs.append(latency.toInteger());
        }
    }
    *serverCpuMs = cpuMsOf(serverPid) - serverCpuBefore;
    ImLoadDriver::summarize(total);
    return total;
}

int runLoad(int clients, int messagesPerClient)
{
    QTemporaryDir dataDir;
    ServerProcess server(dataDir.path(),
                         {QStringLiteral("im_signature_secret=") + QLatin1String(kSecret),
                          QStringLiteral("im_admin_key=") + QLatin1String(kAdminKey)});
    if (!dataDir.isValid() || !server.start()) {
        std::fprintf(stderr, "cannot start %s\n", qPrintable(ServerProcess::programPath()));
        return 1;
    }
    const ImLoadDriver::Config config = loadConfig(server.imUrl(), clients, messagesPerClient);
    const int processes = qEnvironmentVariableIsSet("IM_BENCH_PROCESSES")
                              ? qMax(1, qEnvironmentVariableIntValue("IM_BENCH_PROCESSES"))
                              : qMax(1, int(std::thread::hardware_concurrency()));
    ImLoadDriver::Report report;
    double serverCpuMs = 0;
    double clientCpuMs = 0;
    const double loadBefore = loadAverage();
    if (processes == 1) {
        ImLoadDriver driver(config);
        QString error;
        if (!driver.prepare(&error)) {
            std::fprintf(stderr, "prepare: %s\n", qPrintable(error));
            return 1;
        }
        const double serverCpuBefore = cpuMsOf(server.processId());
        const double clientCpuBefore = ownCpuMs();
        report = driver.run(600000);
        serverCpuMs = cpuMsOf(server.processId()) - serverCpuBefore;
        clientCpuMs = ownCpuMs() - clientCpuBefore;
        driver.checkUnread(report);
    } else {
        if (!prepareAccounts(server.imUrl(), config)) {
            std::fprintf(stderr, "could not make the users and groups\n");
            return 1;
        }
        report = runWorkers(server.imUrl(), config, processes, server.processId(), &serverCpuMs,
                            &clientCpuMs);
    }
    std::printf("load_processes %d\nload_window %d\n", processes, config.window);
    printLoad(report, clients, messagesPerClient);
    const double acknowledged = qMax(1, report.acknowledged);
    // The share of one core the server used over the run: near 1, its own work is the limit.
    std::printf("server_cpu_ms_per_message %.3f\nclient_cpu_ms_per_message %.3f\n"
                "server_cpu_share %.2f\nload_average_before %.1f\nload_average_after %.1f\n",
                serverCpuMs / acknowledged, clientCpuMs / acknowledged,
                serverCpuMs / 1000.0 / report.seconds, loadBefore, loadAverage());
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
    std::printf("paging_messages_stored %d\npaging_store_seconds %.1f\n", historySize,
                timer.elapsed() / 1000.0);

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
    std::printf("paging_page_size %d\npaging_pages %lld\npaging_seconds %.1f\n"
                "paging_page_mean_ms %.2f\npaging_page_p50_ms %.2f\npaging_page_p99_ms %.2f\n"
                "paging_newest_tenth_ms %.2f\npaging_oldest_tenth_ms %.2f\n",
                pageSize, qsizetype(pageMs.size()), total, total * 1000 / pageMs.size(), at(0.5),
                at(0.99), firstTenth / tenth, lastTenth / tenth);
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
    if (args.size() == 8 && args.at(1) == QLatin1String("--worker")) {
        return runWorker(args.mid(2));
    }
    const auto arg = [&](int index, int fallback) {
        return args.size() > index ? args.at(index).toInt() : fallback;
    };
    const int loadResult = runLoad(arg(1, 50), arg(2, 200));
    const int historySize = arg(3, 100000);
    const int pagingResult = historySize > 0 ? runPaging(historySize, arg(4, 20)) : 0;
    return loadResult != 0 || pagingResult != 0 ? 1 : 0;
}
