/*
 * Runs the three file actions of a chat end to end and checks what reaches the disk, the
 * clipboard, the URL opener, the toast and the log. init() gives each test a new server, a
 * logged-in session and a QML host, and hands the host's provider container pointers to the fakes
 * kept as members. Tests of good files first put them into the chat with store(); tests of broken
 * downloads point the configuration at a scripted server and build the payload by hand. The
 * actions are coroutines, so a test either waits for one at once or holds the task while it closes
 * the view or answers a dialog.
 */
#include "app/core/logger/captured_log.h"
#include "app/core/network/scripted_http_server.h"
#include "bridges/linux_clipboard.h"
#include "core/config/app_config.h"
#include "core/l10n/locale_notifier.h"
#include "core/platform/platform_bridge_providers.h"
#include "core/state/provider_container.h"
#include "core/storage/platform_store_providers.h"
#include "features/chat/data/file_upload_repository.h"
#include "features/chat/providers/copied_chat_file_notifier.h"
#include "features/chat/providers/copy_chat_image.h"
#include "features/chat/providers/open_received_file.h"
#include "features/chat/providers/save_chat_file_as.h"
#include "features/chat/utils/chat_file_rules.h"
#include "features/chat/utils/chat_image_hash.h"
#include "features/chat/utils/file_checksum.h"
#include "localserver/testing/test_client.h"
#include "localserver/testing/test_server.h"
#include "shared/widgets/app_toast.h"
#include "support/fake_save_panel.h"
#include "support/fake_url_opener.h"
#include "support/in_memory_secure_store.h"
#include "support/qml_host.h"
#include "support/wait_for_task.h"

#include <QBuffer>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

const QString kEmilyPhone = QStringLiteral("+12025550123"); // u1000003
// Payloads from both store() and scriptedPayload() belong to this conversation, and store() asks
// for access to it before requesting an upload.
const QString kChat = QStringLiteral("c2c_u1000002");

// The program's configuration with the backend at `api` and object storage at `storage` (none
// when empty: every address then comes from a download ticket).
void useBackend(const QString& api, const QString& storage)
{
    // A test may call this again after init() to move the storage elsewhere, so the earlier load
    // is dropped first.
    AppConfig::resetForTesting();
    AppConfigSources sources;
    sources.assetRoot = QStringLiteral(":/no-assets/");
    sources.buildValues = {{QStringLiteral("APP_ENV"), QStringLiteral("test")},
                           {QStringLiteral("API_BASE_URL"), api},
                           {QStringLiteral("COS_PUBLIC_BASE_URL"), storage}};
    // Answering nothing for each variable keeps the environment of the machine running the tests
    // out of the configuration.
    sources.processEnvironment = [](const QString&) { return QString(); };
    AppConfig::load(sources);
}

// Encodes a real 24 by 16 picture, so the bytes decode as an image. copyingAStoredImage() compares
// against that size after pasting.
QByteArray pngBytes(QColor colour)
{
    QImage image(24, 16, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

// Save as, copy image and opening a received file, with the real file tickets and object
// storage of the local server, the real clipboard, and a save panel and URL opener that answer
// as the test says.
class ChatFileActionsTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<localserver::TestServer> m_server;
    // The container inside is given raw pointers to members declared below, which C++ destroys
    // before this one. cleanup() therefore resets the host while they are still alive.
    std::unique_ptr<QmlHost> m_host;
    InMemorySecureStore m_secrets;
    FakeSavePanel m_savePanel;
    FakeUrlOpener m_urlOpener;
    LinuxClipboard m_clipboard;
    // A borrowed pointer to the loaded root item, which cleanup() nulls before the host goes.
    QQuickItem* m_view = nullptr;
    // One path serves the whole run; cleanup() empties it between tests.
    QTemporaryDir m_dir;

    ProviderContainer& container() { return m_host->container(); }

    QString storageBase() const { return m_server->baseUrl().toString() + "/storage"; }

    // Stores `bytes` as `name` in the chat through the program's own file tickets.
    ChatFileMessagePayload store(const QString& name, const QByteArray& bytes)
    {
        // The prefix keeps the uploaded source apart from the save targets in the same directory:
        // "notes.txt" is uploaded from "upload-notes.txt", so a check on the target cannot find
        // the source by mistake.
        const QString path = m_dir.filePath(QStringLiteral("upload-") + name);
        QFile file(path);
        // A short write counts as a failure too. QVERIFY returns without a value, which a function
        // returning a payload cannot do, so the run is aborted instead.
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("cannot write a test file");
        // The checksum and the upload both read the file by its path, so buffered bytes have to be
        // on disk before they start.
        file.close();
        FileUploadRepository& repository = container().read(fileUploadRepositoryProvider);
        const QString checksum = computeFileSha256Hex(path);
        const QString type = guessContentType(name);
        waitForTask(repository.ensureConversationAccess(kChat));
        // The checksum, type and size announced here describe the same file that is sent next. The
        // ticket supplies both the upload destination and the file id that completeUpload() needs,
        // which fixes the order of the three calls.
        const UploadTicket ticket =
            waitForTask(repository.createUpload(checksum, type, kChat, name, bytes.size()));
        waitForTask(repository.uploadToStorage(path, ticket, {}));
        const UploadedFileRecord record =
            waitForTask(repository.completeUpload(checksum, kChat, ticket.file.id, bytes.size()));
        ChatFileMessagePayload payload;
        payload.fileId = record.id;
        payload.fileName = name;
        payload.contentType = type;
        payload.sizeBytes = bytes.size();
        payload.checksum = checksum;
        payload.conversationId = kChat;
        payload.uploadedAt = QDateTime::currentDateTimeUtc();
        payload.publicUrl = record.publicUrl;
        return payload;
    }

    // Returns an empty string when no toast is up, so tests that expect none check currentView()
    // instead.
    QString toastText() const
    {
        QQuickItem* view = AppToast::instance().currentView();
        return view ? view->property("message").toString() : QString();
    }

    // An unreadable file and an empty one both give an empty array; callers compare with non-empty
    // content, so neither passes.
    QByteArray readFile(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // A payload whose stored address is `path` on the scripted storage.
    static ChatFileMessagePayload scriptedPayload(const ScriptedHttpServer& storage,
                                                  const QString& name)
    {
        ChatFileMessagePayload payload;
        payload.fileId = QStringLiteral("f_scripted");
        payload.fileName = name;
        payload.contentType = guessContentType(name);
        // The size and checksum are made up and match none of the scripted answers. That does no
        // harm, because each test using this payload expects the fetch itself to fail.
        payload.sizeBytes = 10;
        payload.checksum = QString(64, u'a');
        payload.conversationId = kChat;
        payload.publicUrl = storage.baseUrl() + "/objects/" + name;
        return payload;
    }

private Q_SLOTS:
    void initTestCase() { CapturedLog::install(); }

    void init()
    {
        QVERIFY(m_dir.isValid());
        // A token lifetime of 86400 seconds is one day, so the session does not run out in the
        // middle of a test.
        m_server = std::make_unique<localserver::TestServer>(
            QJsonObject{{"access_token_ttl_seconds", 86400}});
        QVERIFY2(m_server->isRunning(), qPrintable(m_server->errorString()));
        useBackend(m_server->baseUrl().toString(), storageBase());
        // Logging in over plain HTTP and placing the token in the store lets the program start
        // with a session, without going through its login screens.
        const QString token = localserver::TestClient(m_server->baseUrl())
                                  .post("/auth/login", {{"phone", kEmilyPhone},
                                                        {"login_type", "password"},
                                                        {"password", "Varmesh123"}})
                                  .data()
                                  .value("access_token")
                                  .toString();
        QVERIFY(!token.isEmpty());
        m_secrets.setEntry("access_token", token);
        // Assigning a new value clears the answers and records of the previous test while the
        // object keeps its address.
        m_savePanel = FakeSavePanel();
        m_urlOpener = FakeUrlOpener();
        m_host = std::make_unique<QmlHost>(QSize(480, 640));
        // The overrides come before the first provider is read and before any QML loads, so
        // nothing can pick up the platform's own store, panel or opener.
        container().overrideWithValue(secureStoreProvider, static_cast<SecureStore*>(&m_secrets));
        container().overrideWithValue(savePanelProvider, static_cast<SavePanel*>(&m_savePanel));
        container().overrideWithValue(clipboardProvider, static_cast<Clipboard*>(&m_clipboard));
        container().overrideWithValue(urlOpenerProvider, static_cast<UrlOpener*>(&m_urlOpener));
        // The toast and panel title checks compare English text.
        container().read(localeProvider).setLocale(QLocale(QLocale::English));
        m_view = m_host->loadQml("import QtQuick\nItem {}");
        QVERIFY(m_view);
        QVERIFY(m_host->show());
        // Messages logged during setup are dropped, so a test that searches for "failed" sees only
        // what its own action wrote.
        CapturedLog::install().clear();
    }

    void cleanup()
    {
        m_view = nullptr;
        // The host goes before the server, so the program's side is gone by the time its backend
        // stops.
        m_host.reset();
        m_server.reset();
        // The real clipboard outlives the host, and several tests require it to hold no image at
        // the end.
        QGuiApplication::clipboard()->clear();
        QDir(m_dir.path()).removeRecursively();
        QDir().mkpath(m_dir.path());
    }

    void savingAStoredFile_data()
    {
        QTest::addColumn<bool>("configuredStorage");
        QTest::addColumn<bool>("chosen");
        QTest::newRow("public address") << true << true;
        QTest::newRow("download ticket") << false << true;
        QTest::newRow("panel cancelled") << true << false;
    }
    void savingAStoredFile()
    {
        QFETCH(bool, configuredStorage);
        QFETCH(bool, chosen);
        // 18 bytes repeated 4000 times make 72,000 bytes, compared in full after saving. They are
        // not a PDF despite the name, and saving must not depend on that.
        const QByteArray bytes = QByteArray("quarterly figures\n").repeated(4000);
        const ChatFileMessagePayload payload = store("Report.pdf", bytes);
        // The reload comes after the upload: the file is already stored, and only the way to its
        // address changes for the download.
        if (!configuredStorage)
            useBackend(m_server->baseUrl().toString(), QString());
        // The name differs from the suggested "Report.pdf", which proves that the file goes where
        // the panel answered.
        const QString target = m_dir.filePath("saved/Report copy.pdf");
        QVERIFY(QDir().mkpath(m_dir.filePath("saved")));
        // An empty optional stands for a cancelled panel.
        m_savePanel.answer(chosen ? std::optional(target) : std::nullopt);

        waitForTask(saveChatFileAs(m_view, payload, container()));

        // One title in the list means the panel opened exactly once, in the cancelled row as well.
        QCOMPARE(m_savePanel.titles(), QStringList{"Save As"});
        QCOMPARE(m_savePanel.suggestedNames(), QStringList{"Report.pdf"});
        QCOMPARE(QFile::exists(target), chosen);
        if (chosen) {
            QVERIFY(readFile(target) == bytes);
            QCOMPARE(toastText(), QStringLiteral("Saved to your computer"));
        } else {
            // Cancelling is neither a success nor an error, so no toast appears and, as checked
            // below, no failure is logged.
            QVERIFY(!AppToast::instance().currentView());
        }
        QVERIFY(!CapturedLog::install().text().contains("failed"));
    }

    void aFailedFetchEndsInTheErrorToast_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("logged");
        // A success status alone is not enough: 204, and 200 with nothing in the body, must fail
        // just as 404 does.
        QTest::newRow("204") << 204 << QByteArray() << "file download failed: 204";
        QTest::newRow("200 without a body") << 200 << QByteArray() << "file download failed: 200";
        QTest::newRow("404") << 404 << QByteArray("missing") << "file download failed: 404";
    }
    void aFailedFetchEndsInTheErrorToast()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, logged);
        ScriptedHttpServer storage;
        storage.setHandler([status, body](const CapturedRequest&, QTcpSocket* socket) {
            ScriptedHttpServer::respond(socket, status, body, "application/pdf");
        });
        useBackend(m_server->baseUrl().toString(), storage.baseUrl());
        const QString target = m_dir.filePath("never.pdf");
        // An answer is prepared although the panel must stay closed; if it did open, the file
        // would be written and the checks below would catch it.
        m_savePanel.answer(target);

        waitForTask(saveChatFileAs(m_view, scriptedPayload(storage, "a.pdf"), container()));

        // The fetch comes before the panel, so a failed download never asks the user for a place
        // to save.
        QVERIFY(m_savePanel.titles().isEmpty());
        QVERIFY(!QFile::exists(target));
        QCOMPARE(toastText(), QStringLiteral("Request failed. Please try again later"));
        const QString log = CapturedLog::install().text();
        QVERIFY2(log.contains("Save chat file as failed") && log.contains(logged), qPrintable(log));
    }

    void anAnswerLargerThanAChatFileIsRefused()
    {
        ScriptedHttpServer storage;
        // Held by the test rather than the handler, so the flood survives after the handler
        // returns.
        std::shared_ptr<ScriptedHttpServer::Flood> flood;
        storage.setHandler([&flood](const CapturedRequest&, QTcpSocket* socket) {
            // A chunked answer announces no length, so its size shows only as the bytes arrive. It
            // runs 4 MiB past the limit.
            flood = ScriptedHttpServer::flood(
                socket,
                "HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nTransfer-Encoding: chunked\r\n\r\n",
                chat_file_rules::kMaxChatFileBytes + 4 * 1024 * 1024, true);
        });
        useBackend(m_server->baseUrl().toString(), storage.baseUrl());

        waitForTask(copyChatImage(m_view, scriptedPayload(storage, "huge.png"), container()));

        QVERIFY(!container().read(copiedChatFileProvider).state());
        QVERIFY(m_clipboard.imageBytes().isEmpty());
        QCOMPARE(toastText(), QStringLiteral("Request failed. Please try again later"));
        // The scripted headers said 200, yet the log carries 0: a refused answer is not reported
        // under its HTTP status.
        QVERIFY(CapturedLog::install().text().contains("image download failed: 0"));
    }

    // The network cuts the answer short: Qt reports status 200 with the bytes that came and an
    // error; nothing is saved or copied.
    void aDownloadCutShortIsAFailure_data()
    {
        QTest::addColumn<bool>("copy");
        QTest::newRow("save as") << false;
        QTest::newRow("copy image") << true;
    }
    void aDownloadCutShortIsAFailure()
    {
        QFETCH(bool, copy);
        const QByteArray image = pngBytes(Qt::darkRed);
        ScriptedHttpServer storage;
        storage.setHandler([image](const CapturedRequest&, QTcpSocket* socket) {
            // The header promises 500 bytes more than are sent before the connection closes. The
            // picture itself arrives whole and would decode, so only the transfer error reveals
            // the cut.
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nContent-Length: " +
                          QByteArray::number(image.size() + 500) + "\r\n\r\n" + image);
            socket->flush();
            socket->disconnectFromHost();
        });
        useBackend(m_server->baseUrl().toString(), storage.baseUrl());
        const QString target = m_dir.filePath("cut.png");
        m_savePanel.answer(target);

        const ChatFileMessagePayload payload = scriptedPayload(storage, "cut.png");
        if (copy) {
            waitForTask(copyChatImage(m_view, payload, container()));
        } else {
            waitForTask(saveChatFileAs(m_view, payload, container()));
        }

        QVERIFY(m_savePanel.titles().isEmpty());
        QVERIFY(!QFile::exists(target));
        QVERIFY(!container().read(copiedChatFileProvider).state());
        QVERIFY(m_clipboard.imageBytes().isEmpty());
        QCOMPARE(toastText(), QStringLiteral("Request failed. Please try again later"));
        QVERIFY(CapturedLog::install().text().contains(copy ? "Copy chat image failed"
                                                            : "Save chat file as failed"));
    }

    void aViewClosedDuringTheFetchEndsTheSaveSilently()
    {
        const ChatFileMessagePayload payload = store("notes.txt", "some notes");
        m_savePanel.answer(m_dir.filePath("notes.txt"));
        // A child of its own can be deleted while the host's root item stays alive.
        auto* view = new QQuickItem(m_view);
        // The task runs up to its first suspension and then returns here, so the view is deleted
        // while the save is still under way. After resuming, the save must notice that before
        // opening the panel or showing a toast.
        QCoro::Task<void> saving = saveChatFileAs(view, payload, container());
        delete view;
        waitForTask(std::move(saving));
        QVERIFY(m_savePanel.titles().isEmpty());
        QVERIFY(!AppToast::instance().currentView());
    }

    void copyingAStoredImage()
    {
        const QByteArray bytes = pngBytes(Qt::darkCyan);
        const ChatFileMessagePayload payload = store("photo.png", bytes);

        waitForTask(copyChatImage(m_view, payload, container()));

        QVERIFY(!AppToast::instance().currentView());
        // The clipboard has to offer the stored bytes unchanged, not a re-encoded picture.
        QVERIFY(m_clipboard.imageBytes() == bytes);
        // This second look goes through Qt's own decoding, as a pasting program would do.
        const QImage pasted = QGuiApplication::clipboard()->image();
        QCOMPARE(pasted.size(), QSize(24, 16));
        const std::optional<CopiedChatFile> copied =
            container().read(copiedChatFileProvider).state();
        QVERIFY(copied);
        QCOMPARE(copied->payload, payload);
        QVERIFY(copied->isImage);
        QCOMPARE(copied->imageHash, std::optional<quint64>(chatImageHash(bytes)));
        // The recorded hash must equal that of the clipboard's bytes, so the pasted image can be
        // matched to the copied payload.
        QCOMPARE(chatImageHash(m_clipboard.imageBytes()), *copied->imageHash);
    }

    void copyingWhatIsNotAnImageRecordsNothing()
    {
        // The name says PNG and the download succeeds, so the failure can come only from the
        // content. Neither the clipboard nor the copied-file record may change.
        const ChatFileMessagePayload payload = store("fake.png", "not really a picture");

        waitForTask(copyChatImage(m_view, payload, container()));

        QVERIFY(!container().read(copiedChatFileProvider).state());
        QVERIFY(m_clipboard.imageBytes().isEmpty());
        QCOMPARE(toastText(), QStringLiteral("Request failed. Please try again later"));
        QVERIFY(CapturedLog::install().text().contains("Copy chat image failed"));
    }

    void openingAReceivedFile_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("answer"); // the dialog's button; empty: no dialog expected
        QTest::addColumn<bool>("opened");
        QTest::newRow("document") << "report.pdf"
                                  << "" << true;
        QTest::newRow("no extension") << "Makefile"
                                      << "" << true;
        QTest::newRow("script, confirmed") << "setup.sh"
                                           << "openRunnableConfirmButton" << true;
        // The upper-case extension checks that runnable types are recognised whatever their case.
        QTest::newRow("program, cancelled") << "Setup.EXE"
                                            << "openRunnableCancelButton" << false;
        QTest::newRow("launcher, cancelled") << "tool.desktop"
                                             << "openRunnableCancelButton" << false;
        QTest::newRow("windows script, confirmed") << "run.vbs"
                                                   << "openRunnableConfirmButton" << true;
    }
    void openingAReceivedFile()
    {
        QFETCH(QString, name);
        QFETCH(QString, answer);
        QFETCH(bool, opened);
        // The file is never created; only its path matters, since the fake opener just records the
        // URL.
        const QString path = m_dir.filePath(name);
        // The task is kept rather than awaited, because for a runnable file it finishes only once
        // the dialog is answered, and that happens further down.
        QCoro::Task<bool> opening = openReceivedFile(m_view, path, container());
        if (!answer.isEmpty()) {
            QQuickItem* button = nullptr;
            // The dialog appears only after events are processed, so the lookup is repeated until
            // it finds the button. The extra parentheses keep the assignment as the tested
            // expression.
            QTRY_VERIFY((button = m_host->window().contentItem()->findChild<QQuickItem*>(answer)));
            QQuickItem* text =
                m_host->window().contentItem()->findChild<QQuickItem*>("openRunnableText");
            QVERIFY(text);
            QVERIFY(text->property("text").toString().contains(name));
            // The warning wraps inside the dialog rather than running out of it.
            QTRY_VERIFY(text->width() > 0);
            // The wait for a width above zero is needed first: a text not yet laid out has width 0
            // and would pass this comparison without proving anything.
            QVERIFY2(
                text->width() <= text->parentItem()->width(),
                qPrintable(
                    QStringLiteral("%1 > %2").arg(text->width()).arg(text->parentItem()->width())));
            QTRY_VERIFY(button->isVisible());
            clickItem(button);
        }
        QCOMPARE(waitForTask(std::move(opening)), opened);
        // Comparing the whole list also catches a file opened twice, or one opened after the user
        // cancelled.
        QCOMPARE(m_urlOpener.opened(),
                 opened ? QList<QUrl>{QUrl::fromLocalFile(path)} : QList<QUrl>());
    }

    // With no view there is nowhere to show the warning, so a runnable file is refused instead of
    // being opened unasked.
    void aRunnableFileWithoutAViewIsNotOpened()
    {
        const QString path = m_dir.filePath("install.sh");
        QCOMPARE(waitForTask(openReceivedFile(nullptr, path, container())), false);
        QVERIFY(m_urlOpener.opened().isEmpty());
    }
};

// Supplies main() and the application object that the window and clipboard need. The moc output is
// included below because the Q_OBJECT class is defined in a source file, not a header.
QTEST_MAIN(ChatFileActionsTest)
#include "tst_chat_file_actions.moc"
