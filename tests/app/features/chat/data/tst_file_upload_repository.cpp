/*
 * Drives FileUploadRepository and CosUploadClient against a local server through the full life of
 * a chat file: createUpload gives a ticket, uploadToStorage sends the bytes, completeUpload
 * registers them, and createDownload with downloadToCache brings them back. init builds a fresh
 * backend and repository for each row and signs in the uploader; signInAs later changes whose
 * rights the same repository acts with. Failures are compared as message keys through keyOf. Some
 * rows move the server's clock or plant faults, so the backend must not be shared between rows.
 */
#include "app/core/logger/captured_log.h"
#include "features/chat/data/cos_upload_client.h"
#include "features/chat/data/file_upload_repository.h"
#include "features/chat/models/file_upload_exception.h"
#include "features/chat/utils/chat_file_public_url.h"
#include "features/chat/utils/file_checksum.h"
#include "im/message_factory.h"
#include "localserver/core/database.h"
#include "localserver/im/im_admin.h"
#include "support/local_server_api.h"
#include "support/wait_for_task.h"

#include <QCoroNetworkReply>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

#include <memory>

namespace {

const QString kEnPhone = QStringLiteral("+12025550123");   // u1000003
const QString kRuPhone = QStringLiteral("+79161234567");   // u1000002
const QString kZhPhone = QStringLiteral("+8613800138001"); // u1000001
// A one-to-one chat id names the other side, so this is u1000003's chat with u1000002. The tests
// pass the same id when another user is signed in.
const QString kChat = QStringLiteral("c2c_u1000002");

// The status stays 0 when no HTTP response came back, since the missing attribute converts to 0.
struct PlainAnswer {
    int status = 0;
    QByteArray contentType;
    QByteArray body;
};

// A plain GET (or PUT), as a browser or the image viewer would send it.
PlainAnswer plainRequest(const QString& url, const QByteArray& method = "GET",
                         const QByteArray& body = {})
{
    // Declared before the reply, so it is destroyed after it. The manager is the reply's parent,
    // and in the other order it would delete a reply that the unique_ptr still owns.
    QNetworkAccessManager network;
    std::unique_ptr<QNetworkReply> reply(
        network.sendCustomRequest(QNetworkRequest(QUrl(url)), method, body));
    // The reply is passed as a parameter because parameters are copied into the coroutine's frame,
    // whereas a capture would live in the temporary lambda object.
    waitForTask([](QNetworkReply* r) -> QCoro::Task<void> {
        co_await qCoro(r).waitForFinished();
    }(reply.get()));
    return {reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
            reply->header(QNetworkRequest::ContentTypeHeader).toByteArray(), reply->readAll()};
}

// Runs the call and returns the message key of a FileUploadException; other exceptions pass
// through. "no failure" is no message key, so a call that unexpectedly succeeds also fails the
// comparison.
QString keyOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const FileUploadException& error) {
        return error.messageKey();
    }
    return QStringLiteral("no failure");
}

} // namespace

class FileUploadRepositoryTest : public QObject {
    Q_OBJECT

private:
    // The repository is built from this object's api and tokens, so it is declared later and
    // destroyed earlier.
    std::unique_ptr<LocalServerApi> m_backend;
    std::unique_ptr<FileUploadRepository> m_repository;
    // One folder for the whole run. cleanup empties it between rows, since leftover files would
    // change the numbered names that downloads receive.
    QTemporaryDir m_dir;

    QString storageBase() const { return m_backend->baseUrl() + "/storage"; }

    // The repository need not be rebuilt after this call: it was given m_backend's tokens, so its
    // next request goes out as the new user.
    void signInAs(const QString& phone)
    {
        const QString token = m_backend->signInToken(phone);
        QVERIFY(!token.isEmpty());
        m_backend->useToken(token);
    }

    // Replaces a file of the same name. The QFile closes on return, so the bytes are written out
    // before the caller computes a checksum or uploads.
    QString writeFile(const QString& name, const QByteArray& bytes)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("cannot write a test file");
        return path;
    }

    // Repeatable content instead of random bytes: seed 7 gives 7, 38, 69 and so on, repeating
    // after 256 bytes. Every byte of the uninitialized buffer is set by the loop.
    static QByteArray bytesOf(qsizetype size, char seed)
    {
        QByteArray bytes(size, Qt::Uninitialized);
        for (qsizetype i = 0; i < size; ++i)
            bytes[i] = char((i * 31 + seed) & 0xff);
        return bytes;
    }

    // The defaults announce the truth about the file: a negative size means its real size and an
    // empty checksum means its real SHA-256. The refusal rows pass a false value for one of them.
    UploadTicket ticketFor(const QString& path, const QString& name, qint64 size = -1,
                           QString checksum = {})
    {
        if (checksum.isEmpty())
            checksum = computeFileSha256Hex(path);
        return waitForTask(m_repository->createUpload(checksum, guessContentTypeOf(name), kChat,
                                                      name,
                                                      size < 0 ? QFileInfo(path).size() : size));
    }

    static QString guessContentTypeOf(const QString& name)
    {
        return name.endsWith(".pdf") ? QStringLiteral("application/pdf")
                                     : QStringLiteral("text/plain");
    }

    // Returns the reported progress values in order. If the upload throws, nothing is returned and
    // the caller's list stays as it was.
    QList<double> upload(const QString& path, const UploadTicket& ticket)
    {
        QList<double> progress;
        waitForTask(m_repository->uploadToStorage(
            path, ticket, [&progress](double value) { progress.append(value); }));
        return progress;
    }

private Q_SLOTS:
    void initTestCase() { CapturedLog::install(); }

    void init()
    {
        QVERIFY(m_dir.isValid());
        // The access token lasts a day, so rows that advance the clock by 16 minutes or an hour
        // hit an expired signature or credential and not an expired sign-in.
        m_backend =
            std::make_unique<LocalServerApi>(QJsonObject{{"access_token_ttl_seconds", 86400}});
        QVERIFY2(m_backend->isReady(), qPrintable(m_backend->errorString()));
        signInAs(kEnPhone);
        CosUploadClient::resetForTesting();
        // Copied into the callback below, which therefore does not reach through m_backend when it
        // is called.
        const QString base = storageBase();
        m_repository = std::make_unique<FileUploadRepository>(
            m_backend->api, m_backend->tokens, CosUploadClient([base] { return base; }));
        // Cleared last, so log checks see only what the test itself caused and nothing from the
        // sign-in.
        CapturedLog::install().clear();
    }

    // The repository goes before the backend it was built from. The folder is deleted and created
    // again under the same path because m_dir lives on for the next row.
    void cleanup()
    {
        m_repository.reset();
        m_backend.reset();
        QDir(m_dir.path()).removeRecursively();
        QDir().mkpath(m_dir.path());
    }

    // Ticket, PUT, completion, the public address with its type, and downloads by a party of the
    // chat and by someone outside it, with a file as large as a chat may send.
    void wholeChainOfALargeFile()
    {
        // 20 * 1024 * 1024 bytes, the largest size accepted; ticketFailuresBecomeMessageKeys asks
        // for one byte more and is refused.
        const QByteArray bytes = bytesOf(20'971'520, 7);
        const QString path = writeFile("Report.pdf", bytes);
        const QString checksum = computeFileSha256Hex(path);
        // computeFileSha256Hex reads the file, so it is checked against a hash of the bytes in
        // memory before the rest relies on it.
        QCOMPARE(checksum,
                 QString::fromLatin1(
                     QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex()));

        waitForTask(m_repository->ensureConversationAccess(kChat));
        const UploadTicket ticket = ticketFor(path, "Report.pdf");
        // A first upload must really send the bytes, and without cos it takes the presigned PUT
        // address.
        QVERIFY(!ticket.skipUpload);
        QVERIFY(!ticket.cos);
        QCOMPARE(ticket.method, QStringLiteral("PUT"));
        QCOMPARE(upload(path, ticket), (QList<double>{0.2, 0.9, 1.0}));
        // Nothing that signs an address reaches the log.
        QVERIFY(!CapturedLog::install().text().contains("signature="));

        const UploadedFileRecord record = waitForTask(
            m_repository->completeUpload(checksum, kChat, ticket.file.id, bytes.size()));
        QCOMPARE(record.id, ticket.file.id);
        QCOMPARE(record.sizeBytes, qint64(bytes.size()));
        QVERIFY(record.publicUrl);
        // The client can work out the public address from checksum, chat and name alone, and it
        // has to match the one the server returned.
        QCOMPARE(resolveChatImagePublicUrl(checksum, kChat, "Report.pdf", {}, storageBase()),
                 record.publicUrl);

        const PlainAnswer object = plainRequest(*record.publicUrl);
        QCOMPARE(object.status, 200);
        QCOMPARE(object.contentType, QByteArray("application/pdf"));
        QVERIFY(object.body == bytes);

        // The chat partner gets a ticket and the same bytes.
        signInAs(kRuPhone);
        const DownloadTicket download =
            waitForTask(m_repository->createDownload(kChat, ticket.file.id));
        QCOMPARE(download.file.fileName, QStringLiteral("Report.pdf"));
        const QString saved = waitForTask(m_repository->downloadToCache(m_dir.path(), download));
        // The uploader's source file already occupies "Report.pdf" in this folder, so the download
        // is numbered and does not overwrite it.
        QCOMPARE(QFileInfo(saved).fileName(), QStringLiteral("Report(1).pdf"));
        QCOMPARE(computeFileSha256Hex(saved), checksum);

        // Someone outside the chat does not.
        signInAs(kZhPhone);
        QCOMPARE(keyOf([&] { waitForTask(m_repository->createDownload(kChat, ticket.file.id)); }),
                 QStringLiteral("chatFileAccessDenied"));

        // The same file again is already stored.
        signInAs(kEnPhone);
        const UploadTicket again = ticketFor(path, "Report.pdf");
        // The checksum and chat are known by now, so the ticket says to skip the transfer and
        // upload reports a single 1.0 without the steps in between.
        QVERIFY(again.skipUpload);
        QCOMPARE(upload(path, again), QList<double>{1.0});
        // And the first ticket's address answers "already exists", which counts as done.
        QCOMPARE(upload(path, ticket), (QList<double>{0.2, 0.9, 1.0}));
    }

    // A message that names a file passes the file on only from someone who may read it:
    // naming a file id one has never had grants nothing, a partner's forward does.
    void namingAFileInAMessageGrantsNothing()
    {
        const QString path = writeFile("private.txt", "between the two of us");
        waitForTask(m_repository->ensureConversationAccess(kChat));
        const UploadTicket ticket = ticketFor(path, "private.txt");
        upload(path, ticket);
        waitForTask(m_repository->completeUpload(computeFileSha256Hex(path), kChat, ticket.file.id,
                                                 QFileInfo(path).size()));
        // The message goes in through the server's own service, so it can come from a user who is
        // not signed in here.
        auto& admin = *m_backend->server().context().services().find<localserver::im::ImAdmin>();
        const auto send = [&](const QString& from, const QString& to) {
            // Committed before the lambda ends, so the message is in place when the next download
            // request asks about access.
            localserver::Transaction transaction(m_backend->server().context().database());
            localserver::im::ImAdmin::Injection injection;
            injection.from = from;
            injection.toUser = to;
            // Only the file id ties the message to the upload. Sender and receiver vary between
            // the calls, and they decide whether access is passed on.
            const QString data =
                QStringLiteral(R"({"biz":"varmesh.file","file_id":"%1"})").arg(ticket.file.id);
            injection.message =
                *im::MessageFactory::custom(data, QStringLiteral("[File]"), {}).data;
            QVERIFY(admin.injectMessage(injection).ok());
            transaction.commit();
        };

        // Wang names the file in a message of his own, to himself and to the uploader.
        send(QStringLiteral("u1000001"), QStringLiteral("u1000003"));
        send(QStringLiteral("u1000001"), QStringLiteral("u1000001"));
        signInAs(kZhPhone);
        QCOMPARE(keyOf([&] { waitForTask(m_repository->createDownload(kChat, ticket.file.id)); }),
                 QStringLiteral("chatFileAccessDenied"));

        // Anna, the chat partner, forwards it to him.
        send(QStringLiteral("u1000002"), QStringLiteral("u1000001"));
        // Wang is still signed in and repeats the request that was refused above, so the partner's
        // forward is the only thing that changed.
        const DownloadTicket forwarded =
            waitForTask(m_repository->createDownload(kChat, ticket.file.id));
        QCOMPARE(forwarded.file.fileName, QStringLiteral("private.txt"));
    }

    void refusedUploads_data()
    {
        QTest::addColumn<QString>("how");
        // The first three rows spoil the signed address; the last two leave it intact and announce
        // something the body does not match.
        QTest::newRow("expired signature") << "expired";
        QTest::newRow("forged signature") << "forged";
        QTest::newRow("no signature") << "unsigned";
        QTest::newRow("body shorter than announced") << "size";
        QTest::newRow("body with another checksum") << "checksum";
    }
    void refusedUploads()
    {
        QFETCH(QString, how);
        const QByteArray bytes = bytesOf(4096, 3);
        const QString path = writeFile("notes.txt", bytes);
        UploadTicket ticket;
        if (how == "size") {
            // The ticket announces 4097 bytes, while the file has 4096.
            ticket = ticketFor(path, "notes.txt", bytes.size() + 1);
        } else if (how == "checksum") {
            ticket = ticketFor(
                path, "notes.txt", -1,
                QString::fromLatin1(
                    QCryptographicHash::hash("other", QCryptographicHash::Sha256).toHex()));
        } else {
            ticket = ticketFor(path, "notes.txt");
        }
        QUrl url(ticket.url);
        QUrlQuery query(url);
        if (how == "expired") {
            // 960 seconds have to outlast the signature, while the access token, valid for 86400,
            // still holds. Otherwise the row would fail for another reason.
            QVERIFY(m_backend->client.dev("POST", "/__dev/clock", {{"advance_seconds", 16 * 60}})
                        .isOk());
        } else if (how == "forged") {
            QString signature = query.queryItemValue("signature");
            // A first '0' becomes '1' and any other character becomes '0', so the signature always
            // differs but keeps its length.
            signature[0] = signature[0] == u'0' ? u'1' : u'0';
            query.removeQueryItem("signature");
            query.addQueryItem("signature", signature);
        } else if (how == "unsigned") {
            query.clear();
        }
        url.setQuery(query);
        ticket.url = url.toString();

        QList<double> progress;
        // All five rows end in the same general key, so the user-facing message does not reveal
        // which check refused the upload.
        QCOMPARE(keyOf([&] { progress = upload(path, ticket); }),
                 QStringLiteral("errorRequestFailed"));
        // Nothing is readable at the ticket's address.
        url.setQuery(QString());
        QCOMPARE(plainRequest(url.toString()).status, 404);
        // Completion has to fail too; otherwise a record could exist for a file whose bytes were
        // never accepted.
        QCOMPARE(keyOf([&] {
                     waitForTask(m_repository->completeUpload(computeFileSha256Hex(path), kChat,
                                                              ticket.file.id, bytes.size()));
                 }),
                 QStringLiteral("errorRequestFailed"));
    }

    void ticketFailuresBecomeMessageKeys_data()
    {
        QTest::addColumn<QString>("conversation");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<QString>("key");
        // 20'971'521 is one byte above the size that wholeChainOfALargeFile sends successfully.
        QTest::newRow("too large") << kChat << qint64(20'971'521) << "chatFileTooLarge";
        QTest::newRow("unknown user") << "c2c_nobody" << qint64(10) << "errorInvalidRequest";
        QTest::newRow("not a conversation") << "../../etc" << qint64(10) << "errorInvalidRequest";
        QTest::newRow("group that does not exist")
            << "group_none" << qint64(10) << "errorInvalidRequest";
    }
    void ticketFailuresBecomeMessageKeys()
    {
        QFETCH(QString, conversation);
        QFETCH(qint64, size);
        QFETCH(QString, key);
        // Only shaped like a SHA-256 hex string. No file is needed, because the request ends at
        // the ticket.
        const QString checksum(64, u'a');
        QCOMPARE(keyOf([&] {
                     waitForTask(m_repository->createUpload(checksum, "text/plain", conversation,
                                                            "a.txt", size));
                 }),
                 key);
    }

    void otherFailures()
    {
        QCOMPARE(keyOf([&] { waitForTask(m_repository->createDownload(kChat, "f_unknown")); }),
                 QStringLiteral("errorRequestFailed"));
        // The fault is registered under the route's template, with {conversationId} left as a
        // placeholder. The 503 with this code must become its own message key and not the general
        // one.
        QVERIFY(m_backend->client
                    .dev("POST", "/__dev/faults",
                         {{"path", "/api/app/v1/conversations/{conversationId}/files/upload"},
                          {"status", 503},
                          {"code", "STORAGE_UNAVAILABLE"}})
                    .isOk());
        QCOMPARE(keyOf([&] {
                     waitForTask(m_repository->createUpload(QString(64, u'a'), "text/plain", kChat,
                                                            "a.txt", 10));
                 }),
                 QStringLiteral("chatFileStorageUnavailable"));
        // Comes last, since from here on the requests carry no usable token.
        m_backend->useToken({});
        QCOMPARE(keyOf([&] { waitForTask(m_repository->ensureConversationAccess(kChat)); }),
                 QStringLiteral("errorUnauthorized"));
    }

    // The object-storage road: a ticket that carries temporary credentials for its key.
    void temporaryCredentials_data()
    {
        QTest::addColumn<QString>("tamper");
        QTest::addColumn<bool>("succeeds");
        // Only the first row leaves the credentials alone; each of the others spoils one thing, so
        // a refusal can be traced to it.
        QTest::newRow("as issued") << "" << true;
        QTest::newRow("wrong secret key") << "secret" << false;
        QTest::newRow("wrong session token") << "token" << false;
        QTest::newRow("expired") << "expired" << false;
        QTest::newRow("another key") << "key" << false;
    }
    void temporaryCredentials()
    {
        QFETCH(QString, tamper);
        QFETCH(bool, succeeds);
        const QByteArray bytes = bytesOf(300'000, 5);
        const QString path = writeFile("notes.txt", bytes);
        const QString checksum = computeFileSha256Hex(path);
        UploadTicket ticket = ticketFor(path, "notes.txt");
        // The same key the ticket's file will have, so completeUpload can find the object
        // afterwards. The credentials below are issued for this key only.
        const QString key = *buildObjectKeyFromChecksum(checksum, kChat, "notes.txt");
        const QJsonObject cos =
            m_backend->client.dev("POST", "/__dev/storage/credentials", {{"object_key", key}})
                .data();
        CosUploadConfig config = CosUploadConfig::fromJson(cos);
        // Checked before anything is altered, so a failing row cannot be blamed on credentials
        // that were incomplete from the start.
        QVERIFY(config.isValid());
        // The "key" row points at the same file in another chat, outside what the credentials
        // cover. The "expired" row leaves the config untouched and moves the server's clock by an
        // hour.
        if (tamper == "secret")
            config.tmpSecretKey += u'x';
        else if (tamper == "token")
            config.sessionToken += u'x';
        else if (tamper == "key")
            config.objectKey = *buildObjectKeyFromChecksum(checksum, "c2c_u1000001", "notes.txt");
        else if (tamper == "expired")
            QVERIFY(
                m_backend->client.dev("POST", "/__dev/clock", {{"advance_seconds", 3600}}).isOk());
        ticket.cos = config;
        ticket.url.clear(); // the presigned road must not be taken

        QList<double> progress;
        const QString outcome = keyOf([&] { progress = upload(path, ticket); });
        if (!succeeds) {
            QCOMPARE(outcome, QStringLiteral("errorRequestFailed"));
            // The failure must be logged, but the secret key in use must not appear in the text.
            QVERIFY(CapturedLog::install().text().contains("COS upload failed: "));
            QVERIFY(!CapturedLog::install().text().contains(config.tmpSecretKey));
            return;
        }
        QCOMPARE(outcome, QStringLiteral("no failure"));
        // Guards last() below. Unlike the presigned road, the steps are not fixed here: they only
        // have to end at 1.0 and never go back.
        QVERIFY(!progress.isEmpty());
        QCOMPARE(progress.last(), 1.0);
        for (qsizetype i = 1; i < progress.size(); ++i)
            QVERIFY(progress[i] >= progress[i - 1]);
        // Completion works the same on this road, and the public address must return the very
        // bytes that were sent.
        const UploadedFileRecord record = waitForTask(
            m_repository->completeUpload(checksum, kChat, ticket.file.id, bytes.size()));
        QVERIFY(plainRequest(*record.publicUrl).body == bytes);
    }

    // Names from the backend are outside input: they never leave the folder or replace a file.
    void hostileNamesStayInTheFolder_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("existing");
        QTest::addColumn<QString>("written");
        // The colon turns into "_", giving a_b.txt. That name and a_b(1).txt are taken, so the
        // file is written as a_b(2).txt.
        QTest::newRow("colon, numbered past taken names")
            << "a:b.txt" << QStringList{"a_b.txt", "a_b(1).txt"} << "a_b(2).txt";
        // Each slash becomes "_" while the dots stay: "../../evil.txt" ends as ".._.._evil.txt", a
        // plain file name.
        QTest::newRow("climbing path") << "../../evil.txt" << QStringList() << ".._.._evil.txt";
        // Has no slash to replace, so it gets a leading "_" and no longer means the parent folder.
        QTest::newRow("parent folder") << ".." << QStringList() << "_..";
        QTest::newRow("absolute path") << "/etc/passwd.txt" << QStringList() << "_etc_passwd.txt";
    }
    void hostileNamesStayInTheFolder()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, existing);
        QFETCH(QString, written);
        const QByteArray bytes = bytesOf(100, 9);
        const QString path = writeFile("source", bytes);
        const QString checksum = computeFileSha256Hex(path);
        // The odd name goes only into the request; on disk the source is simply called "source".
        const UploadTicket ticket =
            waitForTask(m_repository->createUpload(checksum, "text/plain", kChat, name, 100));
        upload(path, ticket);
        waitForTask(m_repository->completeUpload(checksum, kChat, ticket.file.id, 100));

        // A folder apart from m_dir, so only the names listed in the row count as taken.
        QTemporaryDir folder;
        for (const QString& taken : existing) {
            QFile file(folder.filePath(taken));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("keep");
        }
        const DownloadTicket download =
            waitForTask(m_repository->createDownload(kChat, ticket.file.id));
        const QString saved = waitForTask(m_repository->downloadToCache(folder.path(), download));
        // Comparing the parent path catches a name that climbs out, which the file name alone
        // would not show.
        QCOMPARE(QFileInfo(saved).absolutePath(), QFileInfo(folder.path()).absoluteFilePath());
        QCOMPARE(QFileInfo(saved).fileName(), written);
        // The files that were there first must keep their content, so numbering may not truncate
        // them on the way.
        for (const QString& taken : existing) {
            QFile file(folder.filePath(taken));
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), QByteArray("keep"));
        }
    }

    void publicReadIsDataNotAPage()
    {
        const QString path = writeFile("page.txt", "<script>alert(1)</script>");
        const QString checksum = computeFileSha256Hex(path);
        // The uploader claims text/html, and 25 is the exact length of the script text, so the
        // size check lets it pass.
        const UploadTicket ticket =
            waitForTask(m_repository->createUpload(checksum, "text/html", kChat, "page.txt", 25));
        upload(path, ticket);
        const UploadedFileRecord record =
            waitForTask(m_repository->completeUpload(checksum, kChat, ticket.file.id, 25));
        // Sent by hand because PlainAnswer has no room for these response headers.
        QNetworkAccessManager network;
        std::unique_ptr<QNetworkReply> reply(network.get(QNetworkRequest(QUrl(*record.publicUrl))));
        waitForTask([](QNetworkReply* r) -> QCoro::Task<void> {
            co_await qCoro(r).waitForFinished();
        }(reply.get()));
        // nosniff tells a browser to keep to the declared type, and the sandbox policy stops
        // scripts if the file is opened as a document.
        QCOMPARE(reply->rawHeader("X-Content-Type-Options"), QByteArray("nosniff"));
        QCOMPARE(reply->rawHeader("Content-Security-Policy"), QByteArray("sandbox"));
    }
};

QTEST_GUILESS_MAIN(FileUploadRepositoryTest)
#include "tst_file_upload_repository.moc"
