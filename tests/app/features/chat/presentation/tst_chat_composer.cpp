// The chat page's composer loaded offscreen in the real page, with the real session on the local
// server (uploads go through its tickets and storage), the real chat, uploads, emoji, height and
// copied-file holders, the real clipboard, and the in-memory IM SDK.

#include "bridges/linux_clipboard.h"
#include "core/l10n/app_localizations.h"
#include "core/l10n/locale_notifier.h"
#include "core/platform/platform_bridge_providers.h"
#include "core/storage/platform_store_providers.h"
#include "features/chat/models/chat_file_message_payload.h"
#include "features/chat/presentation/composer/chat_composer_state.h"
#include "features/chat/presentation/composer/chat_mention_text.h"
#include "features/chat/presentation/models/chat_row_model.h"
#include "features/chat/presentation/pages/chat_page_state.h"
#include "features/chat/providers/chat_notifier.h"
#include "features/chat/providers/chat_uploads_notifier.h"
#include "features/chat/providers/copied_chat_file_notifier.h"
#include "features/chat/providers/desktop_composer_height_notifier.h"
#include "features/chat/providers/recent_emojis_notifier.h"
#include "features/chat/utils/chat_image_hash.h"
#include "features/contacts/models/contact.h"
#include "features/favorites/models/favorite_item.h"
#include "features/shell/providers/desktop_detail_pane_notifier.h"
#include "im/fake_im_sdk.h"
#include "im/message_factory.h"
#include "shared/widgets/app_toast.h"
#include "support/fake_im_qml_app.h"
#include "support/fake_open_panel.h"

#include <QBuffer>
#include <QClipboard>
#include <QDateTime>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QInputMethodEvent>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// Upper bound in milliseconds for waits that go through the local server or the session. The QTRY
// macros return as soon as the condition holds, so a passing run does not spend it.
constexpr int kWait = 20000;
const QString kAnnaPhone = QStringLiteral("+79161234567");
const QString kAnnaId = QStringLiteral("u1000002");
const QString kWangId = QStringLiteral("u1000001");
const QString kGroupId = QStringLiteral("g-team");
const ChatTarget kWangChat{ChatKind::c2c, kWangId, QStringLiteral("Wang")};
const ChatTarget kTeamChat{ChatKind::workGroup, kGroupId, QStringLiteral("Team")};

// A message from Wang, one minute old. A group message carries groupID and a one-to-one message
// userID; the other field stays as blank() left it, so the record belongs to one chat.
im::MessageRecord peerText(const QString& id, const ChatTarget& chat)
{
    im::MessageRecord message = im::MessageFactory::blank();
    message.msgID = id;
    message.timestamp = QDateTime::currentSecsSinceEpoch() - 60;
    message.status = im::MessageStatus::Sent;
    message.sender = kWangId;
    message.nickName = QStringLiteral("Wang");
    if (chat.kind == ChatKind::workGroup) {
        message.groupID = chat.id;
    } else {
        message.userID = kWangId;
    }
    message.setElement(im::TextElem{QStringLiteral("text ") + id});
    return message;
}

QByteArray encoded(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

QImage picture(QColor color)
{
    QImage image(24, 16, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

// Text that is no JSON object gives an empty object, so a missing reply or mention shows up as a
// failed check and not as a crash.
QJsonObject jsonOf(const QString& text)
{
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

} // namespace

// Each test function, and each row of a data-driven one, runs between its own init() and cleanup()
// and so gets a fresh app, session and SDK. A test seeds chats and groups before open(), then acts
// on the page through the helpers and polls for the outcome.
class TestChatComposer : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<FakeImQmlApp> m_app;
    // Both point into m_app. init() sets them and they are valid until cleanup(), so no helper may
    // run outside a test function.
    im::FakeImSdk* m_sdk = nullptr;
    QmlHost* m_host = nullptr;
    // Handed to the app's container as a plain pointer. Members are destroyed in reverse order,
    // this one before m_app, so cleanup() has to drop the app first.
    LinuxClipboard m_clipboard;
    FakeOpenPanel m_openPanel;
    QTemporaryDir m_dir;
    // Guarded pointers: they turn null when the item is deleted, and close() waits for exactly
    // that.
    QPointer<QQuickItem> m_loader;
    QPointer<QQuickItem> m_page;

    ProviderContainer& container() { return m_host->container(); }
    QQuickWindow* win() { return &m_host->window(); }
    ChatPageState* page() { return m_page->property("pageState").value<ChatPageState*>(); }
    QQuickItem* composerItem() { return findItem(m_page, QStringLiteral("chatComposer")); }
    ChatComposerState* composer()
    {
        return composerItem()->property("composerState").value<ChatComposerState*>();
    }
    QQuickItem* field() { return findItem(m_page, QStringLiteral("composerField")); }
    ChatNotifier& chat(const ChatTarget& target) { return container().read(chatProvider(target)); }
    const QList<im::FakeImState::SentMessage>& sent() { return m_sdk->state().sent; }

    // The page sits in a loader, so that a test can remove it as the pane does.
    void open(const ChatTarget& target)
    {
        // The loader starts inactive, so that chatTarget is in place when the component is
        // created; the page then never sees an undefined target.
        m_loader = m_host->loadQml(R"(
            import QtQuick
            import Varmesh.Chat
            Loader {
                property var chatTarget
                active: false
                anchors.fill: parent
                sourceComponent: Component {
                    ChatPage {
                        target: chatTarget
                        embedded: true
                    }
                }
            })");
        QVERIFY(m_loader);
        m_loader->setProperty("chatTarget", QVariant::fromValue(target));
        m_loader->setProperty("active", true);
        // The loader is not asynchronous, so its item exists as soon as active has been set.
        m_page = m_loader->property("item").value<QQuickItem*>();
        QVERIFY(m_page);
        // The window has to be shown before the field can take active focus, and key events sent
        // to the window go to the item that has it.
        QVERIFY(m_host->show());
        QTRY_COMPARE_WITH_TIMEOUT(chat(target).state().status, ChatStatus::ready, kWait);
        field()->forceActiveFocus();
        QTRY_VERIFY(field()->hasActiveFocus());
    }

    void close()
    {
        // The loader deletes its item later through the event loop, so the page may still be there
        // right after this line.
        m_loader->setProperty("active", false);
        QTRY_VERIFY(!m_page);
    }

    // Replaces the text and places the caret: select() puts it at selectionEnd, and equal values
    // leave no selection. Positions count UTF-16 units, so an emoji outside the BMP takes two.
    void setText(const QString& text, int selectionStart, int selectionEnd)
    {
        field()->setProperty("text", text);
        QMetaObject::invokeMethod(field(), "select", Q_ARG(int, selectionStart),
                                  Q_ARG(int, selectionEnd));
    }

    // Types ASCII text into the focused field, key by key.
    void typeText(const QString& typed)
    {
        for (const QChar c : typed) {
            QTest::keyClick(win(), c.toLatin1());
        }
    }

    QString text() { return field()->property("text").toString(); }
    int cursor() { return field()->property("cursorPosition").toInt(); }

    // Empty when no toast is up, so a test can poll it until the text appears.
    QString currentToastText()
    {
        QQuickItem* view = AppToast::instance().currentView();
        QQuickItem* message = view ? findItem(view, QStringLiteral("toastMessage")) : nullptr;
        return message ? message->property("text").toString() : QString();
    }

    // Uses the locale the app itself has at the moment, so the expected text follows the choice in
    // init() and no English sentence is repeated here.
    QString composerText(const char* key)
    {
        return lookupAppLocalizations(container().read(localeProvider).state())
            .text(QString::fromLatin1(key));
    }

    // The dialog the page shows over the window, by an object name inside it.
    QQuickItem* overlayItem(const QString& name) { return findItem(win()->contentItem(), name); }

    void click(QQuickItem* item)
    {
        QVERIFY(item);
        // Mouse events take window coordinates, so the item's centre is mapped from its own to the
        // scene's.
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(win(), Qt::LeftButton, {}, centre.toPoint());
    }

    // Anna, the signed-in user, is a member as well, so the picker is expected to show two of the
    // three. One name is written in Chinese and one contains a space, which the mention ranges and
    // inserted texts below depend on.
    void seedTeam()
    {
        im::GroupInfo info;
        info.groupID = kGroupId;
        info.groupType = QStringLiteral("Work");
        info.groupName = QStringLiteral("Team");
        const auto member = [](const QString& id, const QString& name) {
            im::GroupMember result;
            result.userID = id;
            result.nickName = name;
            return result;
        };
        m_sdk->seedGroup(info,
                         {member(kAnnaId, QStringLiteral("Anna")),
                          member(kWangId, QStringLiteral("王小明")),
                          member(QStringLiteral("u1000003"), QStringLiteral("Emily Clarke"))});
    }

    // Opens the picker by typing "@" and answers it with the member of `userId` ("" closes it).
    void pickMember(const QString& userId)
    {
        QTRY_VERIFY_WITH_TIMEOUT(overlayItem(QStringLiteral("mentionMemberList")), kWait);
        QQuickItem* list = overlayItem(QStringLiteral("mentionMemberList"));
        // The members may load after the picker has opened. The count can also run ahead of the
        // row items, hence the second poll below for the row itself.
        QTRY_VERIFY_WITH_TIMEOUT(list->property("count").toInt() > 0, kWait);
        if (userId.isEmpty()) {
            QTest::keyClick(win(), Qt::Key_Escape);
        } else {
            QQuickItem* row = nullptr;
            QTRY_VERIFY_WITH_TIMEOUT((row = [&]() -> QQuickItem* {
                                         for (QQuickItem* item :
                                              findItems(list, QStringLiteral("mentionMemberRow"))) {
                                             if (item->property("userId").toString() == userId) {
                                                 return item;
                                             }
                                         }
                                         return nullptr;
                                     }()),
                                     kWait);
            click(row);
        }
        // Returning while the picker is still open would let callers compare the text too early.
        QTRY_VERIFY_WITH_TIMEOUT(!composer()->mentionPickerOpen(), kWait);
    }

    QString writePng(const QString& name, QColor color)
    {
        const QString path = m_dir.filePath(name);
        // The file is closed when the function returns, so the bytes are written out when a test
        // hands the path on.
        QFile file(path);
        if (file.open(QIODevice::WriteOnly)) {
            file.write(encoded(picture(color), "PNG"));
        }
        return path;
    }

    // Counts custom elements of any kind. A contact card is one too, so the number means files
    // just in tests that send no card.
    int fileMessagesSent()
    {
        return static_cast<int>(std::count_if(sent().cbegin(), sent().cend(), [](const auto& s) {
            return s.message.elemType == im::ElemType::Custom;
        }));
    }

    ChatFileMessagePayload lastSentFile()
    {
        // Searches from the end, because messages that are no files may follow; with no file at
        // all the result is a default payload, which then fails the comparisons.
        for (qsizetype i = sent().size() - 1; i >= 0; --i) {
            if (auto payload = parseChatFileMessage(sent().at(i).message)) {
                return *payload;
            }
        }
        return {};
    }

private Q_SLOTS:
    void init()
    {
        m_app = std::make_unique<FakeImQmlApp>(QSize(900, 800));
        QVERIFY2(m_app->isReady(), qPrintable(m_app->errorString()));
        m_sdk = &m_app->sdk;
        m_host = m_app->host.get();
        // A fresh panel, so answers and the count of openings from the test before do not carry
        // over.
        m_openPanel = FakeOpenPanel();
        // Overridden before a page exists, so the composer finds these objects from its first use
        // on. The casts pass the interface types instead of the concrete ones.
        container().overrideWithValue(clipboardProvider, static_cast<Clipboard*>(&m_clipboard));
        container().overrideWithValue(openPanelProvider, static_cast<OpenPanel*>(&m_openPanel));
        QVERIFY(m_app->signIn(kAnnaPhone));
        // Fixes the language, so that the texts from composerText() and the toasts do not follow
        // the machine's settings.
        container().read(localeProvider).setLocale(QLocale(QStringLiteral("en")));
    }

    void cleanup()
    {
        m_page = nullptr;
        m_app.reset();
        // The clipboard belongs to the process and outlives the app, so an image left on it could
        // be picked up by the next test.
        QGuiApplication::clipboard()->clear();
    }

    // Inserting and deleting from the emoji panel edit the composer by whole characters.
    void emojiEdits_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<int>("selectionStart");
        QTest::addColumn<int>("selectionEnd");
        QTest::addColumn<QString>("insert"); // "" deletes backwards
        QTest::addColumn<QString>("after");
        QTest::addColumn<int>("caret");

        // Carets count UTF-16 units. The heart has two, U+2764 and the selector U+FE0F; the family
        // has eight, three emojis of two units and two joiners; the thumb has four, the hand and
        // its skin tone.
        const QString heart = QStringLiteral("❤️");
        const QString family = QStringLiteral("👨‍👩‍👧");
        const QString thumb = QStringLiteral("👍🏽");
        QTest::newRow("insert at the caret") << "ab" << 1 << 1 << heart << "a" + heart + "b" << 3;
        QTest::newRow("insert over a selection") << "ab" << 1 << 2 << "😀"
                                                 << "a😀" << 3;
        QTest::newRow("insert at the start") << "ab" << 0 << 0 << "😀"
                                             << "😀ab" << 2;
        // A step back by one unit would take the selector and leave a bare heart; the whole
        // character goes, and the caret moves from 3 to 1.
        QTest::newRow("heart with its selector") << "a" + heart << 3 << 3 << ""
                                                 << "a" << 1;
        QTest::newRow("joined family") << "x" + family + "y" << 9 << 9 << ""
                                       << "xy" << 1;
        QTest::newRow("skin tone") << thumb << 4 << 4 << ""
                                   << "" << 0;
        QTest::newRow("a letter") << "ab" << 2 << 2 << ""
                                  << "a" << 1;
        QTest::newRow("caret at the start") << "ab" << 0 << 0 << ""
                                            << "ab" << 0;
        // The selection begins at 0, where a caret alone has nothing to delete, yet "ab" is
        // removed.
        QTest::newRow("range at the start") << "abc" << 0 << 2 << ""
                                            << "c" << 0;
        QTest::newRow("empty text") << "" << 0 << 0 << ""
                                    << "" << 0;
    }
    void emojiEdits()
    {
        QFETCH(QString, before);
        QFETCH(int, selectionStart);
        QFETCH(int, selectionEnd);
        QFETCH(QString, insert);
        QFETCH(QString, after);
        QFETCH(int, caret);
        open(kWangChat);
        setText(before, selectionStart, selectionEnd);
        if (insert.isEmpty()) {
            composer()->deleteBackward();
        } else {
            composer()->insertEmoji(insert);
        }
        QCOMPARE(text(), after);
        QCOMPARE(cursor(), caret);
        if (!insert.isEmpty()) {
            QCOMPARE(container().read(recentEmojisProvider).state().value(0), insert);
        }
    }

    // Backspace in the field removes a whole character too; a selection stays the field's own.
    void backspaceRemovesWholeCharacters()
    {
        open(kWangChat);
        // 2 + 8 + 2 = 12 puts the caret at the end. The next two key presses remove one whole
        // character each, first two units, then eight.
        setText(QStringLiteral("ok👨‍👩‍👧❤️"), 12, 12);
        QTest::keyClick(win(), Qt::Key_Backspace);
        QCOMPARE(text(), QStringLiteral("ok👨‍👩‍👧"));
        QTest::keyClick(win(), Qt::Key_Backspace);
        QCOMPARE(text(), QStringLiteral("ok"));
        setText(QStringLiteral("abc"), 1, 3);
        QTest::keyClick(win(), Qt::Key_Backspace);
        QCOMPARE(text(), QStringLiteral("a"));
    }

    // The popup's panel: no recent row at first, then the tapped emoji first in it; 216 emojis
    // and backspace in the grid; the popup stays open.
    void emojiPopupRecordsRecentEmojis()
    {
        open(kWangChat);
        QQuickItem* tool = findItem(m_page, QStringLiteral("emojiTool"));
        click(tool);
        QTRY_VERIFY(composerItem()->property("emojiPopupOpen").toBool());
        QQuickItem* popupRow = nullptr;
        // Popup items hang in the window's overlay and not below the page, and may appear only
        // once it opens; so they are looked for in the window and polled.
        QTRY_VERIFY((popupRow = overlayItem(QStringLiteral("recentEmojiRow"))));
        QVERIFY(!popupRow->isVisible());
        QQuickItem* grid = overlayItem(QStringLiteral("emojiGrid"));
        QCOMPARE(grid->property("count").toInt(), 217);
        // Compares the heart with its selector, so an entry without U+FE0F would fail.
        QCOMPARE(composer()->emojis().value(123), QStringLiteral("❤️"));
        QQuickItem* firstCell = nullptr;
        QTRY_VERIFY((firstCell = [&]() -> QQuickItem* {
            for (QQuickItem* cell : findItems(grid, QString())) {
                if (cell->property("emoji").toString() == QStringLiteral("😀")) {
                    return cell;
                }
            }
            return nullptr;
        }()));
        click(firstCell);
        QCOMPARE(text(), QStringLiteral("😀"));
        QTRY_VERIFY(popupRow->isVisible());
        QCOMPARE(findItems(popupRow, QStringLiteral("recentEmojiCell"))
                     .value(0)
                     ->property("emoji")
                     .toString(),
                 QStringLiteral("😀"));
        QVERIFY(composerItem()->property("emojiPopupOpen").toBool());
        QTest::keyClick(win(), Qt::Key_Escape);
        QTRY_VERIFY(!composerItem()->property("emojiPopupOpen").toBool());
    }

    void emojiPopupPlacement_data()
    {
        QTest::addColumn<QRectF>("tool");
        QTest::addColumn<QPointF>("place");
        const QSizeF window(1000, 800);
        // The rows fit a popup of 384 by 320 with a gap of 6 to the tool and a margin of 8 to the
        // window: here 700 - 6 - 320 = 374.
        QTest::newRow("above the tool") << QRectF(100, 700, 32, 32) << QPointF(100, 374);
        // Above would start at 100 - 6 - 320 = -226, so the popup goes below: 100 + 32 + 6 = 138.
        QTest::newRow("below near the top") << QRectF(100, 100, 32, 32) << QPointF(100, 138);
        QTest::newRow("inside the left edge") << QRectF(2, 700, 32, 32) << QPointF(8, 374);
        // 900 + 384 passes the edge of 1000; the left edge is moved to 1000 - 8 - 384 = 608.
        QTest::newRow("inside the right edge") << QRectF(900, 700, 32, 32) << QPointF(608, 374);
    }
    void emojiPopupPlacement()
    {
        QFETCH(QRectF, tool);
        QFETCH(QPointF, place);
        QCOMPARE(ChatComposerState::emojiPopupPosition(tool, QSizeF(1000, 800)), place);
    }

    // Enter sends; Shift+Enter and the keypad's Enter break the line; a blank Enter does nothing.
    void enterKeys_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("sends");
        QTest::addColumn<QString>("left");
        QTest::newRow("Enter") << "hello" << int(Qt::Key_Return) << 0 << true << "";
        QTest::newRow("Shift+Enter")
            << "hello" << int(Qt::Key_Return) << int(Qt::ShiftModifier) << false << "hello\n";
        // Qt reports the keypad's key as Key_Enter and the main one as Key_Return, which is what
        // lets the composer treat them differently.
        QTest::newRow("keypad Enter")
            << "hello" << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << false << "hello\n";
        QTest::newRow("blank Enter") << "  " << int(Qt::Key_Return) << 0 << false << "  ";
    }
    void enterKeys()
    {
        QFETCH(QString, typed);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, sends);
        QFETCH(QString, left);
        open(kWangChat);
        typeText(typed);
        QCOMPARE(composer()->canSend(), !typed.trimmed().isEmpty());
        QTest::keyClick(win(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(text(), left);
        if (sends) {
            QTRY_COMPARE_WITH_TIMEOUT(sent().size(), 1, kWait);
            QCOMPARE(sent().constFirst().message.elem<im::TextElem>()->text, typed);
            // A text without reply or mention carries no cloud data at all, not an empty object.
            QVERIFY(!sent().constFirst().options.cloudCustomData);
        } else {
            // There is no event to wait for when nothing should happen, so an unwanted send gets
            // 50 ms to show up.
            QTest::qWait(50);
            QVERIFY(sent().isEmpty());
        }
    }

    // Enter while an input method composes is the input method's.
    void enterDuringCompositionSendsNothing()
    {
        open(kWangChat);
        // The "ni" is preedit text only: nothing is committed, and the Enter that follows arrives
        // while the composition is open.
        QInputMethodEvent compose(QStringLiteral("ni"), {});
        QGuiApplication::sendEvent(field(), &compose);
        QTest::keyClick(win(), Qt::Key_Return);
        QTest::qWait(50);
        QVERIFY(sent().isEmpty());
    }

    // "@" in a work group opens the member picker (without the user); the chosen member goes
    // into the text and the send carries the mention with the reply being composed.
    void aMentionAndAReplyGoOutTogether()
    {
        seedTeam();
        // The message to reply to is seeded before open() loads the chat, so the page knows "m1"
        // when beginReply() asks for it.
        m_sdk->seedMessages({peerText(QStringLiteral("m1"), kTeamChat)});
        open(kTeamChat);
        typeText(QStringLiteral("hi @"));
        QTRY_VERIFY_WITH_TIMEOUT(overlayItem(QStringLiteral("mentionMemberList")), kWait);
        QQuickItem* list = overlayItem(QStringLiteral("mentionMemberList"));
        QTRY_COMPARE_WITH_TIMEOUT(list->property("count").toInt(), 2, kWait);
        for (QQuickItem* row : findItems(list, QStringLiteral("mentionMemberRow"))) {
            QVERIFY(row->property("userId").toString() != kAnnaId);
        }
        pickMember(kWangId);
        QCOMPARE(text(), QStringLiteral("hi @王小明 "));
        // "hi " takes 0 to 2, "@王小明" 3 to 6 and the space 7, so the caret is at 8. The mention
        // ends at 7, exclusive, and leaves the trailing space out.
        QCOMPARE(cursor(), 8);
        QCOMPARE(composer()->mentionDraft().mentions(),
                 (QList<ChatMentionDraft::MentionRange>{{3, 7, kWangId}}));
        // The picker may still hold the focus; the Enter below reaches the composer only after the
        // field has it back.
        QTRY_VERIFY(field()->hasActiveFocus());
        QVERIFY(page()->beginReply(QStringLiteral("m1")));
        QTest::keyClick(win(), Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(sent().size(), 1, kWait);
        const im::FakeImState::SentMessage message = sent().constFirst();
        // The mention goes out twice: in the message's own at list, and in the cloud data, where
        // it shares one JSON object with the reply.
        QCOMPARE(message.message.groupAtUserList, QStringList{kWangId});
        const QJsonObject cloud = jsonOf(message.options.cloudCustomData.value_or(QString()));
        QVERIFY(cloud.contains(QStringLiteral("tolvane_reply")));
        const QJsonArray mentions = cloud.value(QStringLiteral("tolvane_mentions")).toArray();
        QCOMPARE(mentions.size(), 1);
        QCOMPARE(mentions.at(0).toObject().value(QStringLiteral("user_id")).toString(), kWangId);
        // A send that went through clears all three parts of the draft: reply, text and mentions.
        QVERIFY(page()->replyDraftValue().isEmpty());
        QCOMPARE(text(), QString());
        QVERIFY(composer()->mentionDraft().mentions().isEmpty());
    }

    // A reply whose quote cannot be made fails before anything shows in the chat: the text, its
    // mention and the reply come back to the composer, and Enter sends them again.
    void aReplyThatFailsBeforeItShowsKeepsItsText()
    {
        seedTeam();
        m_sdk->seedMessages({peerText(QStringLiteral("m1"), kTeamChat)});
        open(kTeamChat);
        typeText(QStringLiteral("hi @"));
        pickMember(kWangId);
        // Typing behind the mention must not move its range, which is checked as 3 to 7 below.
        typeText(QStringLiteral("see this"));
        QTRY_VERIFY(field()->hasActiveFocus());
        QVERIFY(page()->beginReply(QStringLiteral("m1")));
        // Taken before the send, to show that a failed attempt adds no message, not even one
        // marked as failed.
        const qsizetype shownBefore = chat(kTeamChat).state().messages.size();
        // Fails one call: the second Enter below goes through without clearFailures().
        m_sdk->failCall(QStringLiteral("makeQuotingMessage"), 6017);
        QTest::keyClick(win(), Qt::Key_Return);
        // Proves that the attempt was made; without this the text check could pass on the
        // untouched draft.
        QTRY_COMPARE_WITH_TIMEOUT(m_sdk->callCount(QStringLiteral("makeQuotingMessage")), 1, kWait);
        QTRY_COMPARE(text(), QStringLiteral("hi @王小明 see this"));
        QCOMPARE(page()->replyToMessageKey(), QStringLiteral("m1"));
        QCOMPARE(composer()->mentionDraft().mentions(),
                 (QList<ChatMentionDraft::MentionRange>{{3, 7, kWangId}}));
        QVERIFY(sent().isEmpty());
        QCOMPARE(chat(kTeamChat).state().messages.size(), shownBefore);

        // Nothing is typed or chosen again, so the restored draft must be complete enough to send
        // with quote and mention.
        QTest::keyClick(win(), Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(sent().size(), 1, kWait);
        const im::FakeImState::SentMessage message = sent().constFirst();
        QCOMPARE(message.message.elem<im::TextElem>()->text, QStringLiteral("hi @王小明 see this"));
        QCOMPARE(message.message.groupAtUserList, QStringList{kWangId});
        QVERIFY(jsonOf(message.options.cloudCustomData.value_or(QString()))
                    .contains(QStringLiteral("tolvane_reply")));
        QCOMPARE(text(), QString());
        QVERIFY(page()->replyDraftValue().isEmpty());
    }

    // When "@" opens the picker, and when it stays a plain character.
    void theAtSignTrigger_data()
    {
        QTest::addColumn<bool>("workGroup");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("preedit");
        QTest::addColumn<bool>("opens");
        QTest::newRow("typed at the end") << true << ""
                                          << "" << true;
        // The emoji takes two units, so the mention must start at 2; counting characters would
        // give 1.
        QTest::newRow("after a surrogate pair") << true << "😀"
                                                << "" << true;
        // One event both commits "@" and leaves "ni" composing, which plain key clicks would not
        // give.
        QTest::newRow("while composing") << true << ""
                                         << "ni" << false;
        QTest::newRow("one-to-one chat") << false << ""
                                         << "" << false;
    }
    void theAtSignTrigger()
    {
        QFETCH(bool, workGroup);
        QFETCH(QString, before);
        QFETCH(QString, preedit);
        QFETCH(bool, opens);
        seedTeam();
        open(workGroup ? kTeamChat : kWangChat);
        setText(before, before.size(), before.size());
        QInputMethodEvent commit(preedit, {});
        commit.setCommitString(QStringLiteral("@"));
        QGuiApplication::sendEvent(field(), &commit);
        QCOMPARE(text(), before + QStringLiteral("@"));
        if (opens) {
            QTRY_VERIFY_WITH_TIMEOUT(composer()->mentionPickerOpen(), kWait);
            pickMember(QStringLiteral("u1000003"));
            QCOMPARE(text(), before + QStringLiteral("@Emily Clarke "));
            QCOMPARE(composer()->mentionDraft().mentions().value(0).start, before.size());
        } else {
            QTest::qWait(100);
            QVERIFY(!composer()->mentionPickerOpen());
            QVERIFY(!overlayItem(QStringLiteral("mentionMemberList")));
        }
    }

    // Text typed while the picker is open wins: the chosen member is not inserted.
    void typingWhileThePickerIsOpenInsertsNothing()
    {
        seedTeam();
        open(kTeamChat);
        typeText(QStringLiteral("@"));
        QTRY_VERIFY_WITH_TIMEOUT(overlayItem(QStringLiteral("mentionMemberList")), kWait);
        // The text now differs from the one the picker was opened for, though the "@" is still in
        // its place.
        setText(QStringLiteral("@x"), 2, 2);
        pickMember(kWangId);
        QCOMPARE(text(), QStringLiteral("@x"));
        QVERIFY(composer()->mentionDraft().mentions().isEmpty());
    }

    // A member list that fails to load says so on a button that loads it again.
    void thePickerRetriesAFailedMemberList()
    {
        seedTeam();
        // The failure is set before the picker asks for the members and lifted right before the
        // click on the button.
        m_sdk->failCall(QStringLiteral("fetchGroupMembers"), 6012, {}, -1);
        open(kTeamChat);
        typeText(QStringLiteral("@"));
        // The item may not exist yet, so the null check has to come before isVisible().
        QTRY_VERIFY_WITH_TIMEOUT(overlayItem(QStringLiteral("mentionRetry")) &&
                                     overlayItem(QStringLiteral("mentionRetry"))->isVisible(),
                                 kWait);
        QQuickItem* retry = overlayItem(QStringLiteral("mentionRetry"));
        QVERIFY(!retry->property("label").toString().isEmpty());
        QCOMPARE(overlayItem(QStringLiteral("mentionMemberList"))->property("count").toInt(), 0);
        m_sdk->clearFailures();
        click(retry);
        // pickMember() waits for a filled list, so it doubles as the proof that the second load
        // worked.
        pickMember(QStringLiteral("u1000003"));
        QCOMPARE(text(), QStringLiteral("@Emily Clarke "));
    }

    // A received text shows the mentions it may show, in text order.
    void mentionSpans_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("cloud");
        // The users the message may mention: an entry whose user is not among them is left out.
        // The starts column holds the expected offsets in text order.
        QTest::addColumn<QStringList>("mentionable");
        QTest::addColumn<QList<qsizetype>>("starts");
        const QStringList both{QStringLiteral("a"), QStringLiteral("b")};
        // "@A" starts at 0 and "@B" at 7; the JSON names them the other way round.
        QTest::newRow("two in reverse order")
            << "@A and @B"
            << R"({"tolvane_mentions":[{"start":7,"text":"@B","user_id":"b"},{"start":0,"text":"@A","user_id":"a"}]})"
            << both << QList<qsizetype>{0, 7};
        QTest::newRow("not in the at list")
            << "@A and @B"
            << R"({"tolvane_mentions":[{"start":0,"text":"@A","user_id":"z"},{"start":7,"text":"@B","user_id":"b"}]})"
            << both << QList<qsizetype>{7};
        // At offset 1 the text reads "A ", which is not the claimed "@A".
        QTest::newRow("text differs at the offset")
            << "@A and @B"
            << R"({"tolvane_mentions":[{"start":1,"text":"@A","user_id":"a"}]})" << both
            << QList<qsizetype>{};
        QTest::newRow("start as text")
            << "@A"
            << R"({"tolvane_mentions":[{"start":"0","text":"@A","user_id":"a"}]})" << both
            << QList<qsizetype>{};
        // Units 0 to 2 belong to the first mention, and the second would begin inside it at 1; the
        // earlier one stays.
        QTest::newRow("overlapping")
            << "@AB"
            << R"({"tolvane_mentions":[{"start":0,"text":"@AB","user_id":"a"},{"start":1,"text":"AB","user_id":"b"}]})"
            << both << QList<qsizetype>{0};
        QTest::newRow("a reply only") << "@A"
                                      << R"({"tolvane_reply":{}})" << both << QList<qsizetype>{};
        // Data that cannot be parsed gives an empty result and not an error.
        QTest::newRow("not JSON") << "@A"
                                  << "{" << both << QList<qsizetype>{};
    }
    void mentionSpans()
    {
        QFETCH(QString, text);
        QFETCH(QString, cloud);
        QFETCH(QStringList, mentionable);
        QFETCH(QList<qsizetype>, starts);
        QList<qsizetype> found;
        for (const auto& span : chat_mention_text::spans(text, cloud, mentionable)) {
            found.append(span.start);
        }
        QCOMPARE(found, starts);
    }

    // The row of a received mention carries it as a link that opens the member.
    void aReceivedMentionIsALink()
    {
        seedTeam();
        im::MessageRecord message = peerText(QStringLiteral("m1"), kTeamChat);
        // The "<b>" is there for the escaping: the row shows rich text, and an unescaped tag would
        // be taken as markup.
        message.setElement(im::TextElem{QStringLiteral("hi @Anna <b>")});
        // Without Anna in the at list the mention would not be shown as one, as the table above
        // demands.
        message.groupAtUserList = {kAnnaId};
        message.cloudCustomData = QStringLiteral(
            R"({"tolvane_mentions":[{"start":3,"text":"@Anna","user_id":"u1000002"}]})");
        m_sdk->seedMessages({message});
        open(kTeamChat);
        ChatRowModel* rows = page()->rowModel();
        QTRY_COMPARE_WITH_TIMEOUT(rows->rowCount(), 1, kWait);
        const QString rich =
            rows->data(rows->index(0), ChatRowModel::MentionRichTextRole).toString();
        QVERIFY(rich.contains(QStringLiteral("href=\"mention:u1000002\"")));
        QVERIFY(rich.contains(QStringLiteral("&lt;b&gt;")));
        // Turns the link's target back into the id, so the writing and reading of links are held
        // together.
        QCOMPARE(ChatMentionLinks::userIdOf(QStringLiteral("mention:u1000002")), kAnnaId);
        QQuickItem* textItem = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((textItem = findItem(m_page, QStringLiteral("messageText"))),
                                 kWait);
        QCOMPARE(textItem->property("textFormat").toInt(), int(Qt::RichText));
    }

    // A pasted JPEG waits in its banner as a PNG, goes through the upload under a PNG name,
    // and leaves no temporary file; a paste without an image takes the banner away.
    void aPastedImageIsSentAsPng()
    {
        open(kWangChat);
        QVERIFY(m_clipboard.setImageBytes(encoded(picture(Qt::red), "JPG"),
                                          QStringLiteral("image/jpeg")));
        QTest::keyClick(win(), Qt::Key_V, Qt::ControlModifier);
        QTRY_VERIFY(composer()->hasPastedImage());
        QQuickItem* banner = findItem(m_page, QStringLiteral("pastedImageBanner"));
        QTRY_VERIFY(banner->isVisible());
        const QString file = composer()->pastedImageFile();
        QVERIFY(QFileInfo(file).fileName().startsWith(QStringLiteral("clipboard_")));
        // The reader checks the contents before it names a format, so a JPEG merely renamed would
        // be caught.
        QCOMPARE(QImageReader(file).format(), QByteArray("png"));
        // The same image again keeps the one banner; no image takes it away.
        QTest::keyClick(win(), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(composer()->pastedImageFile(), file);
        QGuiApplication::clipboard()->setText(QStringLiteral("plain"));
        QTest::keyClick(win(), Qt::Key_V, Qt::ControlModifier);
        QTRY_VERIFY(!composer()->hasPastedImage());
        // Checked without polling: the file must be gone by the time the banner's image is.
        QVERIFY(!QFile::exists(file));

        QVERIFY(m_clipboard.setImageBytes(encoded(picture(Qt::blue), "BMP"),
                                          QStringLiteral("image/bmp")));
        composer()->checkClipboardImage();
        QVERIFY(composer()->hasPastedImage());
        const QString second = composer()->pastedImageFile();
        click(findItem(m_page, QStringLiteral("sendPastedImage")));
        // Holds right after the click, before the upload ends: the banner does not wait for the
        // server. The temporary file may live on while it is being uploaded, so its removal is
        // polled below.
        QVERIFY(!composer()->hasPastedImage());
        QTRY_COMPARE_WITH_TIMEOUT(fileMessagesSent(), 1, kWait);
        const ChatFileMessagePayload payload = lastSentFile();
        QVERIFY(payload.fileName.endsWith(QStringLiteral(".png")));
        QCOMPARE(payload.contentType, QStringLiteral("image/png"));
        QTRY_VERIFY(!QFile::exists(second));
    }

    // An image copied from a chat and pasted again goes out as the stored file, no upload.
    void aCopiedChatImageIsSentAgainWithoutUpload()
    {
        open(kWangChat);
        const QByteArray bytes = encoded(picture(Qt::green), "PNG");
        QVERIFY(m_clipboard.setImageBytes(bytes, QStringLiteral("image/png")));
        ChatFileMessagePayload stored;
        stored.fileId = QStringLiteral("f-stored");
        stored.fileName = QStringLiteral("photo.png");
        stored.contentType = QStringLiteral("image/png");
        stored.sizeBytes = bytes.size();
        stored.conversationId = kWangChat.conversationId();
        stored.uploadedAt = QDateTime::currentDateTimeUtc();
        // The hash ties the clipboard image to the stored file: it lets the composer tell that the
        // pasted bytes are the copied ones and reuse the file id.
        container().read(copiedChatFileProvider).set({stored, true, chatImageHash(bytes)});
        QTest::keyClick(win(), Qt::Key_V, Qt::ControlModifier);
        QTRY_VERIFY(composer()->hasPastedImage());
        bool uploading = false;
        // Kept in a variable so that the subscription lasts through the send; a change of the
        // uploads state sets the flag.
        const ProviderSubscription watch =
            container().listen(chatUploadsProvider(kWangChat), [&] { uploading = true; });
        composer()->sendPastedImage();
        QTRY_COMPARE_WITH_TIMEOUT(fileMessagesSent(), 1, kWait);
        QCOMPARE(lastSentFile().fileId, QStringLiteral("f-stored"));
        QVERIFY(!uploading);
        // Sending empties the holder, so the copied file is not offered again.
        QVERIFY(!container().read(copiedChatFileProvider).state());
    }

    // A copied file shows its banner in any chat until it is sent there or dismissed.
    void aCopiedFileIsOfferedAndSent()
    {
        ChatFileMessagePayload stored;
        stored.fileId = QStringLiteral("f-doc");
        stored.fileName = QStringLiteral("Отчёт.pdf");
        stored.contentType = QStringLiteral("application/pdf");
        stored.sizeBytes = 2048;
        // From another chat than the one opened below, since a copy may be sent anywhere.
        stored.conversationId = QStringLiteral("c2c_other");
        stored.uploadedAt = QDateTime::currentDateTimeUtc();
        container().read(copiedChatFileProvider).set({stored, false, std::nullopt});
        open(kWangChat);
        QQuickItem* banner = findItem(m_page, QStringLiteral("pastedFileBanner"));
        QTRY_VERIFY(banner->isVisible());
        QCOMPARE(findItem(banner, QStringLiteral("copiedFileName"))->property("text").toString(),
                 stored.fileName);
        click(findItem(banner, QStringLiteral("sendPastedFile")));
        QTRY_VERIFY(!banner->isVisible());
        QTRY_COMPARE_WITH_TIMEOUT(fileMessagesSent(), 1, kWait);
        QCOMPARE(lastSentFile().fileId, QStringLiteral("f-doc"));
        QCOMPARE(sent().constLast().options.receiverUserId, kWangId);
    }

    // More photos than the limit: the first nine go, in order, and the user is told.
    void photosBeyondTheLimitSendTheLimit()
    {
        open(kWangChat);
        QList<OpenPanelFile> files;
        for (int i = 0; i < 10; ++i) {
            // Each picture has its own shade of red. The first is announced by the panel without
            // an extension, and all with size 0 although the files have bytes; they must go out
            // all the same.
            const QString name = QStringLiteral("p%1").arg(i);
            files.append({writePng(name + QStringLiteral(".png"), QColor(i * 20, 0, 0)),
                          i == 0 ? QStringLiteral("p0") : name + QStringLiteral(".png"), 0});
        }
        m_openPanel.answer(files);
        click(findItem(m_page, QStringLiteral("photoTool")));
        QTRY_COMPARE_WITH_TIMEOUT(m_openPanel.opened(), 1, kWait);
        QVERIFY(m_openPanel.lastImagesOnly());
        QTRY_COMPARE(currentToastText(), composerText("composerPhotoLimit").arg(9));
        // Nine uploads get a longer limit than kWait, which is meant for single steps.
        QTRY_COMPARE_WITH_TIMEOUT(fileMessagesSent(), 9, 120000);
        QStringList names;
        for (const auto& message : sent()) {
            if (auto payload = parseChatFileMessage(message.message)) {
                names.append(payload->fileName);
            }
        }
        // A name without an extension goes out as ".jpg", though the file on disk is called
        // p0.png. p8 in the ninth place shows that the order was kept and none was skipped.
        QCOMPARE(names.value(0), QStringLiteral("p0.jpg"));
        QCOMPARE(names.value(8), QStringLiteral("p8.png"));
        // Time for a tenth message to turn up, which the poll above would not notice, as it ends
        // at nine.
        QTest::qWait(300);
        QCOMPARE(fileMessagesSent(), 9);
    }

    // Files the chat does not take are refused with the reason.
    void refusedFilesSayWhy_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("size");
        QTest::addColumn<QString>("key");
        QTest::newRow("empty") << "empty.png" << 0 << "composerFileEmpty";
        // The upper-case extension shows that case is ignored; ten bytes keep the empty-file
        // reason out.
        QTest::newRow("blocked type") << "setup.EXE" << 10 << "composerFileTypeNotSupported";
    }
    void refusedFilesSayWhy()
    {
        QFETCH(QString, name);
        QFETCH(int, size);
        QFETCH(QString, key);
        open(kWangChat);
        const QString path = m_dir.filePath(name);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(size, 'x'));
        // Closing writes out the buffered bytes before the composer looks at the file.
        file.close();
        m_openPanel.answer({{path, name, size}});
        composer()->pickPhotos();
        QTRY_COMPARE_WITH_TIMEOUT(currentToastText(), composerText(qPrintable(key)), kWait);
        QTest::qWait(100);
        QCOMPARE(fileMessagesSent(), 0);
    }

    // A file pasted while another upload runs waits its turn and goes too.
    void aFileWaitsForTheUploadOnItsWay()
    {
        open(kWangChat);
        m_openPanel.answer(
            {{writePng(QStringLiteral("first.png"), Qt::red), QStringLiteral("first.png"), 0}});
        composer()->pickPhotos();
        ChatUploadsNotifier& uploads = container().read(chatUploadsProvider(kWangChat));
        // Makes sure the first upload is under way, so that the pasted image really has something
        // to wait for.
        QTRY_VERIFY_WITH_TIMEOUT(uploads.state().isSending, kWait);
        QVERIFY(m_clipboard.setImageBytes(encoded(picture(Qt::blue), "PNG"),
                                          QStringLiteral("image/png")));
        composer()->checkClipboardImage();
        composer()->sendPastedImage();
        QTRY_COMPARE_WITH_TIMEOUT(fileMessagesSent(), 2, 60000);
    }

    // The favourites and contacts pickers open in the pane; their answer is sent, none is not.
    void favouritesAndContactCardsFromTheirPickers()
    {
        open(kWangChat);
        DesktopDetailPaneNotifier& pane = container().read(desktopDetailPaneProvider);
        click(findItem(m_page, QStringLiteral("favoritesTool")));
        QTRY_COMPARE(pane.depth(), 1);
        QCOMPARE(pane.pages().constLast().properties.value(QStringLiteral("selectMode")), true);
        pane.pop();
        QTest::qWait(50);
        QVERIFY(sent().isEmpty());
        click(findItem(m_page, QStringLiteral("favoritesTool")));
        QTRY_COMPARE(pane.depth(), 1);
        FavoriteItem note;
        note.messageType = FavoriteMessageType::note;
        // The blanks around the note are there to be trimmed: it is sent as "a kept note".
        note.content = QStringLiteral("  a kept note  ");
        pane.pop(QVariant::fromValue(note));
        QTRY_COMPARE_WITH_TIMEOUT(sent().size(), 1, kWait);
        QCOMPARE(sent().constFirst().message.elem<im::TextElem>()->text,
                 QStringLiteral("a kept note"));

        // Cancels first, then confirms; the total of two at the end, the note and one card, shows
        // that cancelling sent nothing.
        for (const bool confirm : {false, true}) {
            click(findItem(m_page, QStringLiteral("contactCardTool")));
            QTRY_COMPARE(pane.depth(), 1);
            Contact contact;
            contact.id = QStringLiteral("u1000003");
            contact.displayName = QStringLiteral("Emily Clarke");
            // The remark differs from the display name, so the dialog and the card can be seen to
            // use the latter.
            contact.remarkName = QStringLiteral("Em");
            pane.pop(QVariant::fromValue(contact));
            QQuickItem* button = nullptr;
            const QString name = confirm ? QStringLiteral("contactCardSendButton")
                                         : QStringLiteral("contactCardCancelButton");
            QTRY_VERIFY_WITH_TIMEOUT((button = overlayItem(name)) && button->isVisible(), kWait);
            QCOMPARE(overlayItem(QStringLiteral("contactCardName"))->property("text").toString(),
                     contact.displayName);
            click(button);
            // The dialog must be gone before the next round, which clicks a tool in the page
            // beneath it.
            QTRY_VERIFY(!overlayItem(name));
        }
        QTRY_COMPARE_WITH_TIMEOUT(sent().size(), 2, kWait);
        const auto* card = sent().constLast().message.elem<im::CustomElem>();
        QVERIFY(card);
        QCOMPARE(jsonOf(card->data).value(QStringLiteral("nickname")).toString(),
                 QStringLiteral("Emily Clarke"));
    }

    // Dragging the handle resizes within [120, 60 % of the window], and the height is kept.
    void theDraggedHeightIsKept()
    {
        open(kWangChat);
        QQuickItem* handle = findItem(m_page, QStringLiteral("composerDragHandle"));
        QQuickItem* item = composerItem();
        QTRY_COMPARE(item->height(), 160.0);
        const QPoint start = handle->mapToScene(QPointF(100, 3)).toPoint();
        QTest::mousePress(win(), Qt::LeftButton, {}, start);
        // Upwards means a smaller y. The height follows the distance from the press, not the sum
        // of the moves: 160 + 40 = 200.
        QTest::mouseMove(win(), start - QPoint(0, 20));
        QTest::mouseMove(win(), start - QPoint(0, 40));
        QTest::mouseRelease(win(), Qt::LeftButton, {}, start - QPoint(0, 40));
        QTRY_COMPARE(item->height(), 200.0);
        // The release stores the height under the notifier's key, without a call to
        // persistHeight() here.
        QCOMPARE(container()
                     .read(preferenceStoreProvider)
                     .getDouble(DesktopComposerHeightNotifier::preferenceKey),
                 std::optional<double>(200.0));
        // Far up stops at 60 % of the window, far down at 120.
        composer()->dragTo(5000, 800);
        // 800 * 0.6 = 480, with the second argument of dragTo() as the window's height.
        QTRY_COMPARE(item->height(), 480.0);
        composer()->dragTo(10, 800);
        QTRY_COMPARE(item->height(), 120.0);
        // No mouse release follows these dragTo() calls, so the height is stored by hand before
        // the page goes.
        composer()->persistHeight();
        close();
        open(kWangChat);
        QTRY_COMPARE(composerItem()->height(), 120.0);
    }
};

// Needs a GUI application, unlike the guiless tests: there are windows, key input and the
// clipboard.
QTEST_MAIN(TestChatComposer)
#include "tst_chat_composer.moc"
