// Chat file transfer on loopback against the local server, next to a plain copy of the same file
// on the same disk, printing one "name value" line per figure (medians over the rounds):
//   copy: QFile::copy of the file, then a sync of the copy (the storage syncs what it stores
//         before it answers, so the copy pays for the same);
//   upload: checksum, ticket, the signed PUT and the completion, as a chat send does them;
//   download: ticket and the download into a folder, as opening a received file does;
//   *_peak_extra_mib: how far this process's resident memory rose above where it stood before
//         the step (the kernel's high-water mark, reset before each step), against the file's
//         size: a transfer that streams stays well below it.
// The server is the program's own varmesh-localserver in a process of its own. Arguments
// (optional): rounds (default 5), file size in bytes (default the largest chat file,
// 20,971,520).

#include "../local_server_process.h"
#include "core/config/app_config.h"
#include "core/network/app_api_client.h"
#include "core/storage/token_storage.h"
#include "features/chat/data/cos_upload_client.h"
#include "features/chat/data/file_upload_repository.h"
#include "features/chat/utils/file_checksum.h"
#include "support/in_memory_secure_store.h"
#include "support/temp_preference_store.h"
#include "support/wait_for_task.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

namespace {

const QString kPhone = QStringLiteral("+12025550123");
const QString kChat = QStringLiteral("c2c_u1000002");

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values.at(values.size() / 2);
}

bool syncFile(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    if (fd < 0) {
        return false;
    }
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

// Each round's file differs, so the storage never answers "already stored". Written in pieces
// so that making it costs no memory of its own.
bool writeRoundFile(const QString& path, qint64 size, int round)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    QByteArray piece(1 << 16, Qt::Uninitialized);
    for (qint64 offset = 0; offset < size; offset += piece.size()) {
        const qint64 length = std::min<qint64>(piece.size(), size - offset);
        for (qint64 i = 0; i < length; ++i) {
            piece[i] = char(((offset + i) * 31 + round * 7) & 0xff);
        }
        if (file.write(piece.constData(), length) != length) {
            return false;
        }
    }
    file.close();
    return syncFile(path);
}

// A field of /proc/self/status in KiB ("VmRSS", "VmHWM").
qint64 statusKib(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    const QRegularExpression line(QStringLiteral("^%1:\\s+(\\d+) kB$").arg(QLatin1String(field)),
                                  QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = line.match(QString::fromLatin1(status.readAll()));
    return match.hasMatch() ? match.captured(1).toLongLong() : -1;
}

// Resets the high-water mark of the resident set to the current size.
void resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly)) {
        clear.write("5");
    }
}

// Runs `step` and gives how far the resident set rose above its size before, in MiB.
template <class Step> double peakExtraMib(Step step)
{
    resetPeak();
    const qint64 before = statusKib("VmRSS");
    step();
    return (statusKib("VmHWM") - before) / 1024.0;
}

QString startServer(QProcess& server, const QString& dataDir)
{
    return startLocalServer(server, QStringLiteral(VARMESH_LOCALSERVER_PATH), dataDir);
}

QString signIn(const QString& baseUrl)
{
    QNetworkAccessManager network;
    QNetworkRequest request(QUrl(baseUrl + QStringLiteral("/api/app/v1/auth/login")));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
    const QJsonObject body{
        {"phone", kPhone}, {"login_type", "password"}, {"password", "Varmesh123"}};
    std::unique_ptr<QNetworkReply> reply(
        network.post(request, QJsonDocument(body).toJson(QJsonDocument::Compact)));
    QEventLoop loop;
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    return QJsonDocument::fromJson(reply->readAll())
        .object()
        .value("data")
        .toObject()
        .value("access_token")
        .toString();
}

void useBackend(const QString& baseUrl)
{
    AppConfig::resetForTesting();
    AppConfigSources sources;
    sources.assetRoot = QStringLiteral(":/no-assets/");
    sources.buildValues = {{QStringLiteral("APP_ENV"), QStringLiteral("test")},
                           {QStringLiteral("API_BASE_URL"), baseUrl},
                           {QStringLiteral("COS_PUBLIC_BASE_URL"), baseUrl + "/storage"}};
    sources.processEnvironment = [](const QString&) { return QString(); };
    AppConfig::load(sources);
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int rounds = args.size() > 1 ? qMax(1, args.at(1).toInt()) : 5;
    const qint64 size = args.size() > 2 ? qMax<qint64>(1, args.at(2).toLongLong()) : 20'971'520;

    QTemporaryDir dir;
    QTemporaryDir serverData;
    QProcess server;
    const QString baseUrl =
        dir.isValid() && serverData.isValid() ? startServer(server, serverData.path()) : QString();
    if (baseUrl.isEmpty()) {
        std::fprintf(stderr, "cannot start the local server\n");
        return 1;
    }
    useBackend(baseUrl);
    const QString token = signIn(baseUrl);
    if (token.isEmpty()) {
        std::fprintf(stderr, "cannot sign in\n");
        return 1;
    }
    InMemorySecureStore secureStore;
    secureStore.setEntry("access_token", token);
    TempPreferenceStore preferences;
    TokenStorage tokens(secureStore);
    AppApiClient api(preferences.store(), nullptr);
    const QString storageBase = baseUrl + QStringLiteral("/storage");
    FileUploadRepository repository(api, tokens,
                                    CosUploadClient([storageBase] { return storageBase; }));
    waitForTask(repository.ensureConversationAccess(kChat));

    QList<double> copyMs;
    QList<double> uploadMs;
    QList<double> downloadMs;
    QList<double> uploadPeak;
    QList<double> downloadPeak;
    for (int round = 0; round < rounds; ++round) {
        const QString source = dir.filePath(QStringLiteral("round%1.bin").arg(round));
        const QString copy = dir.filePath(QStringLiteral("copy%1.bin").arg(round));
        const QString downloads = dir.filePath(QStringLiteral("downloads%1").arg(round));
        if (!writeRoundFile(source, size, round) || !QDir().mkpath(downloads)) {
            std::fprintf(stderr, "cannot write the round's file\n");
            return 1;
        }

        QElapsedTimer timer;
        timer.start();
        if (!QFile::copy(source, copy) || !syncFile(copy)) {
            std::fprintf(stderr, "cannot copy the file\n");
            return 1;
        }
        copyMs.append(timer.nsecsElapsed() / 1e6);

        QString checksum;
        QString fileId;
        uploadPeak.append(peakExtraMib([&] {
            timer.restart();
            checksum = computeFileSha256Hex(source);
            const UploadTicket ticket = waitForTask(
                repository.createUpload(checksum, QStringLiteral("application/octet-stream"), kChat,
                                        QFileInfo(source).fileName(), size));
            waitForTask(repository.uploadToStorage(source, ticket, [](double) {}));
            fileId =
                waitForTask(repository.completeUpload(checksum, kChat, ticket.file.id, size)).id;
            uploadMs.append(timer.nsecsElapsed() / 1e6);
        }));

        QString saved;
        downloadPeak.append(peakExtraMib([&] {
            timer.restart();
            const DownloadTicket download = waitForTask(repository.createDownload(kChat, fileId));
            saved = waitForTask(repository.downloadToCache(downloads, download));
            downloadMs.append(timer.nsecsElapsed() / 1e6);
        }));

        if (computeFileSha256Hex(saved) != checksum) {
            std::fprintf(stderr, "the downloaded file differs from the uploaded one\n");
            return 1;
        }
    }
    server.terminate();
    server.waitForFinished(10000);

    const double megabytes = size / 1e6;
    const double copy = median(copyMs);
    const double upload = median(uploadMs);
    const double download = median(downloadMs);
    std::printf("file_bytes %lld\nrounds %d\n", static_cast<long long>(size), rounds);
    std::printf("copy_median_ms %.1f\nupload_median_ms %.1f\ndownload_median_ms %.1f\n", copy,
                upload, download);
    std::printf("copy_mb_per_s %.1f\nupload_mb_per_s %.1f\ndownload_mb_per_s %.1f\n",
                megabytes * 1000 / copy, megabytes * 1000 / upload, megabytes * 1000 / download);
    std::printf("upload_vs_copy_ratio %.2f\ndownload_vs_copy_ratio %.2f\n", copy / upload,
                copy / download);
    std::printf("file_mib %.1f\nupload_peak_extra_mib %.1f\ndownload_peak_extra_mib %.1f\n",
                size / 1048576.0, median(uploadPeak), median(downloadPeak));
    return 0;
}
