// Files from the computer as the user sends them: the chat page in the real detail pane, the
// host's own open panel (Qt's file dialog, driven offscreen), the real clipboard, the real session
// and IM connection against the local server, and the partner signed in there as a second user
// who receives what was sent.

#include "app/core/network/api_base_url.h"
#include "app/core/network/fake_package_info.h"
#include "bridges/linux_clipboard.h"
#include "bridges/linux_open_panel.h"
#include "core/config/package_info_provider.h"
#include "core/platform/platform_bridge_providers.h"
#include "core/storage/session_files_directory.h"
#include "features/auth/providers/auth_notifier.h"
#include "features/chat/models/chat_file_message_payload.h"
#include "features/chat/presentation/chat_pane_page.h"
#include "features/chat/presentation/composer/chat_composer_state.h"
#include "features/chat/providers/chat_notifier.h"
#include "features/chat/providers/chat_uploads_notifier.h"
#include "features/im/data/im_sdk_providers.h"
#include "features/im/providers/im_connection_notifier.h"
#include "features/privacy/data/notification_permission_prefs.h"
#include "features/shell/providers/desktop_detail_pane_notifier.h"
#include "localserver/core/server_context.h"
#include "localserver/http/fault_injector.h"
#include "localserver/testing/test_client.h"
#include "localserver/testing/test_server.h"
#include "support/fake_url_opener.h"
#include "support/qml_host.h"
#include "support/signed_in_im_user.h"
#include "support/wait_for_task.h"

#include <QApplication>
#include <QBuffer>
#include <QCryptographicHash>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// Upper limit in milliseconds for the waits that name it. They poll and return as soon as their
// condition holds, so the large value costs time on a failure and none on a pass. QTRY macros
// written without it use Qt Test's own default of five seconds.
constexpr int kWait = 60000;
const QString kWangPhone = QStringLiteral("+8613800138001");
const QString kAnnaPhone = QStringLiteral("+79161234567");
// Must be the account behind kAnnaPhone: the chat sends to this id, while the receiving side signs
// in by the phone number.
const QString kAnnaId = QStringLiteral("u1000002");
const QString kEmilyId = QStringLiteral("u1000003");
const ChatTarget kAnnaChat{ChatKind::c2c, kAnnaId, QStringLiteral("Anna")};
const ChatTarget kEmilyChat{ChatKind::c2c, kEmilyId, QStringLiteral("Emily")};
// The route with its placeholders, not a finished URL: the fault is armed before the upload
// exists, when no file id is known yet.
const QString kCompletePath =
    QStringLiteral("/api/app/v1/conversations/{conversationId}/files/{fileId}/complete");

// Reads the whole file and returns the digest as lower-case hex, the form in which the received
// payload's checksum is compared. A file that cannot be opened gives an empty string.
QString sha256Of(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return QString::fromLatin1(
        QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex());
}

// Mask of the rights of group and others, to be ANDed with a path's permissions. A folder of mode
// 0700 leaves nothing; 0750 would leave ReadGroup and ExeGroup. The execute bits count because on
// a folder they are the right to enter it.
constexpr QFile::Permissions kNotTheOwner = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                            QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;

// A small picture of one colour. Different colours give different bytes, so a checksum tells the
// pictures of one test apart and a mix-up between them shows.
QByteArray pngBytes(QColor color)
{
    QImage image(32, 24, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The file dialog the program shows, once it is up.
QFileDialog* shownFileDialog()
{
    QFileDialog* shown = nullptr;
    const bool found = QTest::qWaitFor(
        [&shown] {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                auto* dialog = qobject_cast<QFileDialog*>(widget);
                // A dialog that was closed may still exist as a hidden widget, so visibility
                // decides. That matters where a test opens a second dialog right after it
                // cancelled the first.
                if (dialog && dialog->isVisible()) {
                    shown = dialog;
                    return true;
                }
            }
            return false;
        },
        kWait);
    return found ? shown : nullptr;
}

} // namespace

// init and cleanup give each test function its own server, host and partner. The folder, open
// panel, clipboard and package info live as long as the test object, so files written by one
// function are still in the folder, and in its dialog listing, during the next; the functions use
// different file names.
class ChatFileSendsTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<localserver::TestServer> m_server;
    std::unique_ptr<localserver::TestClient> m_dev;
    FakePackageInfo m_packageInfo{QStringLiteral("1.0.0"), QStringLiteral("1")};
    im::InitOptions m_imOptions;
    LinuxOpenPanel m_openPanel;
    LinuxClipboard m_clipboard;
    // Declared before m_host because the host's container is handed a raw pointer to it: members
    // go in reverse order, so the opener outlives the container. cleanup keeps the same order.
    std::unique_ptr<FakeUrlOpener> m_urlOpener;
    std::unique_ptr<QmlHost> m_host;
    std::unique_ptr<SignedInImUser> m_anna;
    QTemporaryDir m_dir;

    ProviderContainer& container() { return m_host->container(); }
    QQuickWindow* win() { return &m_host->window(); }
    DesktopDetailPaneNotifier& pane() { return container().read(desktopDetailPaneProvider); }

    // Returns the full path, or an empty string when the file cannot be opened or is written
    // short. The QFile closes on return, so the bytes are on disk before a dialog lists the
    // folder.
    QString writeFile(const QString& name, const QByteArray& bytes)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
            return {};
        }
        return path;
    }

    // The top page of the pane once its transition has ended.
    QQuickItem* settledTop(const QString& objectName)
    {
        // The stack is looked up once, before the wait. The page is searched for inside the
        // stack's current item, so a page of that name lying under the top one does not count, and
        // `busy` rules out a page still sliding in.
        QQuickItem* stack = findItem(win()->contentItem(), QStringLiteral("detailStack"));
        QQuickItem* page = nullptr;
        const bool shown = QTest::qWaitFor(
            [&] {
                if (!stack || stack->property("busy").toBool()) {
                    return false;
                }
                auto* top = stack->property("currentItem").value<QQuickItem*>();
                page = top ? findItem(top, objectName) : nullptr;
                return page && page->isVisible();
            },
            kWait);
        return shown ? page : nullptr;
    }

    // Clicks the centre of the item as the window sees it, after waiting for it to be visible and
    // enabled. A null item fails the test here, so callers can pass a lookup's result straight in.
    void click(QQuickItem* item)
    {
        QVERIFY(item);
        QTRY_VERIFY(item->isVisible() && item->isEnabled());
        // A click on a window makes it the active one, as the window manager does once a file
        // dialog has gone; the offscreen platform has none.
        if (!win()->isActive()) {
            win()->requestActivate();
            QVERIFY(QTest::qWaitForWindowActive(win()));
        }
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(win(), Qt::LeftButton, {}, centre.toPoint());
    }

    // Opens the chat as the conversation list does, and waits until it has loaded.
    QQuickItem* openChat(const ChatTarget& target)
    {
        pane().show(chatPanePage(target));
        QQuickItem* page = settledTop(QStringLiteral("chatComposer"));
        // Being on top is not enough: the history loads separately, so the holder's status is
        // polled too. Null means that the page did not settle or the chat did not become ready,
        // and callers check for it.
        if (!QTest::qWaitFor(
                [&] {
                    return container().read(chatProvider(target)).state().status ==
                           ChatStatus::ready;
                },
                kWait)) {
            return nullptr;
        }
        return page;
    }

    // Chooses `names` in `folder` as the user does: enters the folder in the file name field and
    // presses Open to go there, clicks the first name in the file list and Ctrl+clicks the others,
    // then presses Open.
    static void choose(QFileDialog* dialog, const QString& folder, const QStringList& names)
    {
        QVERIFY(dialog);
        // These object names belong to Qt's own widget-based file dialog. A native dialog has no
        // such children, so the lookup depends on the offscreen run showing Qt's.
        auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        auto* list = dialog->findChild<QListView*>(QStringLiteral("listView"));
        auto* buttons = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
        QVERIFY(field && list && buttons);
        QPushButton* open = buttons->button(QDialogButtonBox::Open);
        QVERIFY(open);
        // Set at once: typed key by key, the field's completion list would take the next click.
        field->setText(folder);
        QTest::mouseClick(open, Qt::LeftButton);
        // The first click has no modifier and replaces whatever was selected; the later ones hold
        // Ctrl and add to it. For report.pdf and notes.txt that is one plain click and one
        // Ctrl+click.
        for (qsizetype i = 0; i < names.size(); ++i) {
            QModelIndex entry;
            // The dialog's model reads the folder in the background, so the entry may be missing
            // at first. The lookup sits inside the macro to be repeated on each poll.
            QTRY_VERIFY_WITH_TIMEOUT((entry = listed(list, names.at(i))).isValid(), kWait);
            // Without this an entry further down would have its rectangle outside the viewport,
            // and the click would miss it.
            list->scrollTo(entry);
            QTest::mouseClick(list->viewport(), Qt::LeftButton,
                              i == 0 ? Qt::NoModifier : Qt::ControlModifier,
                              list->visualRect(entry).center());
        }
        QTest::mouseClick(open, Qt::LeftButton);
    }

    // The entry `name` in the folder the dialog's file list shows.
    static QModelIndex listed(const QListView* list, const QString& name)
    {
        // Looks at the direct children of the shown folder and compares the name column's text.
        // The invalid index it returns while the entry is missing lets `choose` poll it.
        const QAbstractItemModel* model = list->model();
        for (int row = 0; row < model->rowCount(list->rootIndex()); ++row) {
            const QModelIndex entry = model->index(row, 0, list->rootIndex());
            if (entry.data().toString() == name) {
                return entry;
            }
        }
        return {};
    }

    // The files Anna received from Wang, by name, with their checksums.
    QHash<QString, QString> receivedFiles() const
    {
        // Messages that carry no file payload are skipped. Keyed by name, so a second file of the
        // same name would replace the first; receivedNames is the one to use for counts and order.
        QHash<QString, QString> files;
        for (const im::MessageRecord& message : m_anna->received) {
            if (const std::optional<ChatFileMessagePayload> payload =
                    parseChatFileMessage(message)) {
                files.insert(payload->fileName, payload->checksum);
            }
        }
        return files;
    }

    // Keeps the order in which the messages were recorded, and repeated names, which the hash of
    // receivedFiles cannot show.
    QStringList receivedNames() const
    {
        QStringList names;
        for (const im::MessageRecord& message : m_anna->received) {
            if (const std::optional<ChatFileMessagePayload> payload =
                    parseChatFileMessage(message)) {
                names.append(payload->fileName);
            }
        }
        return names;
    }

    // Delays the closing request of an upload and sets no error status. Until the answer comes the
    // upload stays unfinished and the files chosen after it wait behind it.
    void holdNextUploadCompletion(int delayMs)
    {
        localserver::Fault slow;
        slow.method = QStringLiteral("POST");
        slow.path = kCompletePath;
        slow.delayMs = delayMs;
        m_server->context().faults().add(slow);
    }

private Q_SLOTS:
    void init()
    {
        QVERIFY(m_dir.isValid());
        m_server = std::make_unique<localserver::TestServer>();
        QVERIFY2(m_server->isRunning(), qPrintable(m_server->errorString()));
        m_dev = std::make_unique<localserver::TestClient>(m_server->baseUrl(), m_server->devKey());
        // Done before the host exists, so that whatever its container builds already points at
        // this test's server.
        useApiBaseUrl(m_server->baseUrl().toString());
        m_host = std::make_unique<QmlHost>(QSize(900, 1000));
        m_urlOpener = std::make_unique<FakeUrlOpener>();
        m_imOptions.serviceUrl = imServiceUrlFor(m_server->baseUrl());
        // The overrides go in before the first provider is read below; a provider built earlier
        // would keep the real objects. The container gets raw pointers, so the members behind them
        // must outlive m_host.
        container().overrideWithValue(packageInfoProvider,
                                      static_cast<PackageInfo*>(&m_packageInfo));
        container().overrideWithValue(imInitOptionsProvider, &m_imOptions);
        container().overrideWithValue(openPanelProvider, static_cast<OpenPanel*>(&m_openPanel));
        container().overrideWithValue(clipboardProvider, static_cast<Clipboard*>(&m_clipboard));
        container().overrideWithValue(urlOpenerProvider,
                                      static_cast<UrlOpener*>(m_urlOpener.get()));
        NotificationPermissionPrefs(m_host->preferences()).recordDeclined();

        AuthNotifier& auth = container().read(authProvider);
        // Login waits until the session holder has left its loading state, so that it does not run
        // into the start-up.
        QVERIFY(
            QTest::qWaitFor([&] { return auth.state().status() != AuthStatus::loading; }, kWait));
        waitForTask(auth.loginWithPassword(kWangPhone, QStringLiteral("Varmesh123")));
        QCOMPARE(auth.state().status(), AuthStatus::authenticated);
        // Nothing here asks for the connection: it follows from the login. The page is loaded
        // after it stands, so the tests start with a chat that can send.
        QTRY_COMPARE_WITH_TIMEOUT(container().read(imConnectionProvider).state().status(),
                                  ImConnectionStatus::connected, kWait);
        m_anna = SignedInImUser::signIn(*m_server, *m_dev, kAnnaPhone);
        QVERIFY(m_anna);

        QVERIFY(m_host->loadQml("import QtQuick\nimport Varmesh.Shell\nDesktopDetailPane {}"));
        QVERIFY(m_host->show());
    }

    // Takes things down in the reverse of their order of use: the partner is a client of the
    // server, and the host's container points at the URL opener and talks to the server, so both
    // go before what they depend on.
    void cleanup()
    {
        m_anna.reset();
        m_host.reset();
        m_urlOpener.reset();
        m_dev.reset();
        m_server.reset();
    }

    // The File tool's "Files" and "Gallery" tabs and the Photo tool each open the file dialog;
    // what the user opens there reaches the partner, byte for byte. A cancelled dialog leaves
    // the picker as it was, and its tabs open the dialog again.
    void filesChosenOnDiskReachThePartner()
    {
        const QString pdf = writeFile(QStringLiteral("report.pdf"), "%PDF-1.4\n% report\n");
        const QString text = writeFile(QStringLiteral("notes.txt"), "meeting notes\n");
        const QString picture = writeFile(QStringLiteral("sky.png"), pngBytes(Qt::blue));
        const QString photo = writeFile(QStringLiteral("grass.png"), pngBytes(Qt::green));
        QQuickItem* composer = openChat(kAnnaChat);
        QVERIFY(composer);

        click(findItem(composer, QStringLiteral("fileTool")));
        QQuickItem* picker = settledTop(QStringLiteral("chatFilePickerPage"));
        QVERIFY(picker);
        click(findItem(picker, QStringLiteral("tab_3")));
        QFileDialog* cancelled = shownFileDialog();
        QVERIFY(cancelled);
        auto* buttons = cancelled->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
        QVERIFY(buttons);
        QTest::mouseClick(buttons->button(QDialogButtonBox::Cancel), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(
            findItem(picker, QStringLiteral("tabBar"))->property("currentIndex"), QVariant(0),
            kWait);
        click(findItem(picker, QStringLiteral("tab_3")));
        choose(shownFileDialog(), m_dir.path(),
               {QStringLiteral("report.pdf"), QStringLiteral("notes.txt")});
        // The order checked is the order of the clicks. Sorted by name, notes.txt would have come
        // first.
        QTRY_COMPARE_WITH_TIMEOUT(
            receivedNames(),
            (QStringList{QStringLiteral("report.pdf"), QStringLiteral("notes.txt")}), kWait);

        // The picker leaves the pane after its send, so the composer is looked up again on the
        // page that has settled on top. Waiting for Anna's copies before each new choice keeps the
        // sends from overlapping.
        click(findItem(settledTop(QStringLiteral("chatComposer")), QStringLiteral("fileTool")));
        picker = settledTop(QStringLiteral("chatFilePickerPage"));
        QVERIFY(picker);
        click(findItem(picker, QStringLiteral("tab_2")));
        choose(shownFileDialog(), m_dir.path(), {QStringLiteral("sky.png")});
        QTRY_COMPARE_WITH_TIMEOUT(receivedNames().size(), 3, kWait);

        // The photo tool opens the dialog directly, with no picker page in between.
        click(findItem(settledTop(QStringLiteral("chatComposer")), QStringLiteral("photoTool")));
        choose(shownFileDialog(), m_dir.path(), {QStringLiteral("grass.png")});
        QTRY_COMPARE_WITH_TIMEOUT(receivedNames().size(), 4, kWait);

        const QHash<QString, QString> received = receivedFiles();
        QCOMPARE(received.value(QStringLiteral("report.pdf")), sha256Of(pdf));
        QCOMPARE(received.value(QStringLiteral("notes.txt")), sha256Of(text));
        QCOMPARE(received.value(QStringLiteral("sky.png")), sha256Of(picture));
        QCOMPARE(received.value(QStringLiteral("grass.png")), sha256Of(photo));
        // The partner can have the last file before the sender has the service's answer.
        QTRY_VERIFY_WITH_TIMEOUT(
            container().read(chatUploadsProvider(kAnnaChat)).state().uploads.isEmpty(), kWait);
    }

    // Photos and a pasted image that wait behind an upload still go when the user opens another
    // chat meanwhile, and the pasted image's file goes once it is sent.
    void filesWaitingBehindAnUploadGoWhenTheChatIsLeft()
    {
        writeFile(QStringLiteral("one.png"), pngBytes(Qt::red));
        writeFile(QStringLiteral("two.png"), pngBytes(Qt::yellow));
        QQuickItem* composer = openChat(kAnnaChat);
        QVERIFY(composer);
        // Armed before the first file is chosen. The three seconds are the time in which the
        // second photo and the pasted image have to join the queue behind the first.
        holdNextUploadCompletion(3000);

        click(findItem(composer, QStringLiteral("photoTool")));
        choose(shownFileDialog(), m_dir.path(),
               {QStringLiteral("one.png"), QStringLiteral("two.png")});
        // The same holder is asked again after the chat has been left, so the test also needs it
        // to outlive the page.
        ChatUploadsNotifier& uploads = container().read(chatUploadsProvider(kAnnaChat));
        QTRY_COMPARE_WITH_TIMEOUT(uploads.state().uploads.size(), 2, kWait);

        QVERIFY(m_clipboard.setImageBytes(pngBytes(Qt::magenta), QStringLiteral("image/png")));
        QQuickItem* field = findItem(composer, QStringLiteral("composerField"));
        click(field);
        QTRY_VERIFY(field->hasActiveFocus());
        // The paste goes through the keyboard, so the field must have the focus first; hence the
        // wait above.
        QTest::keyClick(win(), Qt::Key_V, Qt::ControlModifier);
        QQuickItem* sendPasted = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            (sendPasted = findItem(win()->contentItem(), QStringLiteral("sendPastedImage"))) &&
                sendPasted->isVisible(),
            kWait);
        auto* state = composer->property("composerState").value<ChatComposerState*>();
        QVERIFY(state);
        // Kept now for the last check, which looks for the file after the send.
        const QString pastedFile = state->pastedImageFile();
        QVERIFY(QFileInfo::exists(pastedFile));
        click(sendPasted);
        QTRY_COMPARE_WITH_TIMEOUT(uploads.state().uploads.size(), 3, kWait);
        // The first upload's completion is still held, so none of the three can have gone yet.
        // This proves that the other two were waiting when the chat is left below.
        QVERIFY(receivedNames().isEmpty());

        QVERIFY(openChat(kEmilyChat));
        QTRY_COMPARE_WITH_TIMEOUT(receivedNames().size(), 3, kWait);
        QCOMPARE(receivedNames().mid(0, 2),
                 (QStringList{QStringLiteral("one.png"), QStringLiteral("two.png")}));
        // A pasted image has no name of its own, so the generated name is compared by its
        // beginning.
        QVERIFY(receivedNames().at(2).startsWith(QStringLiteral("clipboard_")));
        QTRY_VERIFY(uploads.state().uploads.isEmpty());
        QVERIFY(!QFileInfo::exists(pastedFile));
    }

    // What the program writes for the user, a received file it opens and a pasted image, lies in
    // a folder that only the user's own account can enter and that goes at sign-out.
    void theUsersFilesAreTheirsAloneAndGoAtSignOut()
    {
        const QByteArray minutes = "minutes of the meeting\n";
        writeFile(QStringLiteral("minutes.txt"), minutes);
        QQuickItem* composer = openChat(kAnnaChat);
        QVERIFY(composer);
        click(findItem(composer, QStringLiteral("fileTool")));
        QQuickItem* picker = settledTop(QStringLiteral("chatFilePickerPage"));
        QVERIFY(picker);
        click(findItem(picker, QStringLiteral("tab_3")));
        choose(shownFileDialog(), m_dir.path(), {QStringLiteral("minutes.txt")});
        QTRY_COMPARE_WITH_TIMEOUT(receivedNames(), QStringList{QStringLiteral("minutes.txt")},
                                  kWait);

        composer = settledTop(QStringLiteral("chatComposer"));
        QQuickItem* bubble = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            bubble = findItem(win()->contentItem(), QStringLiteral("fileBubble")), kWait);
        click(bubble);
        // The opener records the URL instead of starting a program, which gives the test the path
        // of the file written for the user.
        QTRY_COMPARE_WITH_TIMEOUT(m_urlOpener->opened().size(), 1, kWait);
        const QString opened = m_urlOpener->opened().constFirst().toLocalFile();
        QFile openedFile(opened);
        QVERIFY(openedFile.open(QIODevice::ReadOnly));
        QCOMPARE(openedFile.readAll(), minutes);
        const QString folder = QFileInfo(opened).absolutePath();
        // The file must lie in a folder of its own, not directly in the temporary directory that
        // other accounts share.
        QVERIFY(folder != QFileInfo(QDir::tempPath()).absoluteFilePath());
        QCOMPARE(QFileInfo(folder).permissions() & kNotTheOwner, QFile::Permissions());

        QVERIFY(m_clipboard.setImageBytes(pngBytes(Qt::cyan), QStringLiteral("image/png")));
        QQuickItem* field = findItem(composer, QStringLiteral("composerField"));
        click(field);
        QTRY_VERIFY(field->hasActiveFocus());
        QTest::keyClick(win(), Qt::Key_V, Qt::ControlModifier);
        auto* state = composer->property("composerState").value<ChatComposerState*>();
        QVERIFY(state);
        QTRY_VERIFY_WITH_TIMEOUT(state->hasPastedImage(), kWait);
        // The pasted image shares the folder of the opened file, so the one check after sign-out
        // covers both.
        QCOMPARE(QFileInfo(state->pastedImageFile()).absolutePath(), folder);

        waitForTask(container().read(authProvider).signOut());
        QCOMPARE(container().read(authProvider).state().status(), AuthStatus::unauthenticated);
        QTRY_VERIFY(!QFileInfo::exists(folder));
    }
};

// With the widgets module in use this macro creates a QApplication, which the widget file dialog
// needs.
QTEST_MAIN(ChatFileSendsTest)
#include "tst_chat_file_sends.moc"
