// The chat page loaded offscreen with the real session on the local server, the real chat
// holder and the in-memory IM SDK, where the test decides what the service holds and answers.

#include "core/l10n/locale_notifier.h"
#include "core/router/app_router.h"
#include "features/auth/providers/auth_notifier.h"
#include "features/chat/models/chat_contact_card_payload.h"
#include "features/chat/models/chat_file_message_payload.h"
#include "features/chat/models/chat_reply.h"
#include "features/chat/presentation/actions/chat_multi_select_state.h"
#include "features/chat/presentation/models/chat_row_model.h"
#include "features/chat/presentation/pages/chat_page_state.h"
#include "features/chat/presentation/widgets/chat_translation_settings_state.h"
#include "features/chat/providers/active_chat_notifier.h"
#include "features/chat/providers/chat_notifier.h"
#include "features/chat/providers/group_todo_notifier.h"
#include "features/chat_forward/presentation/pages/chat_forward_target_page_state.h"
#include "features/contacts/models/user_profile_args.h"
#include "features/favorites/data/favorites_repository.h"
#include "features/im/providers/im_connection_notifier.h"
#include "features/messages/providers/conversation_display_names_notifier.h"
#include "features/messages/providers/conversation_list_notifier.h"
#include "features/messages/providers/conversation_peer_profiles_notifier.h"
#include "features/shell/providers/desktop_detail_pane_notifier.h"
#include "im/fake_im_sdk.h"
#include "im/message_factory.h"
#include "localserver/http/fault_injector.h"
#include "localserver/testing/test_client.h"
#include "localserver/testing/test_server.h"
#include "shared/widgets/app_toast.h"
#include "support/fake_im_qml_app.h"
#include "support/wait_for_task.h"

#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

#include <memory>

namespace {

// Upper limit in milliseconds for the slower waits, those on the server, the history or the IM
// service. The plain QTRY macros in this file keep Qt Test's default of five seconds, which is
// enough for changes inside the page.
constexpr int kWait = 20000;
const QString kAnnaPhone = QStringLiteral("+79161234567");
const QString kAnnaId = QStringLiteral("u1000002");
// The tests sign in as Anna, so Wang is the other side of the one-to-one chat and the sender of
// what is "received".
const QString kWangId = QStringLiteral("u1000001");
const QString kGroupId = QStringLiteral("g-team");
const ChatTarget kWangChat{ChatKind::c2c, kWangId, QStringLiteral("Wang")};
const ChatTarget kTeamChat{ChatKind::workGroup, kGroupId, QStringLiteral("Team")};
const QString kEmilyId = QStringLiteral("u1000003");

using Kind = ChatRowModel::RowKind;

// Seconds, the unit of a message's timestamp, not milliseconds. Tests place messages by adding or
// subtracting seconds from it.
qint64 now()
{
    return QDateTime::currentSecsSinceEpoch();
}

// A sent message with its envelope filled and no content yet; the caller adds the element. In a
// one-to-one chat userID names the partner whichever side wrote: base("a1", t, true, kWangChat)
// has sender u1000002 and userID u1000001. In the group the groupID is set instead and userID
// stays as the factory left it.
im::MessageRecord base(const QString& id, qint64 time, bool own, const ChatTarget& chat)
{
    im::MessageRecord message = im::MessageFactory::blank();
    message.msgID = id;
    message.timestamp = time;
    message.status = im::MessageStatus::Sent;
    message.isSelf = own;
    message.sender = own ? kAnnaId : kWangId;
    message.nickName = own ? QStringLiteral("Anna") : QStringLiteral("Wang");
    if (chat.kind == ChatKind::workGroup) {
        message.groupID = chat.id;
    } else {
        message.userID = kWangId;
    }
    return message;
}

// The content is derived from the id, "a" giving "text a", and tests rely on that when they look
// for a copy, a quote or a favourite by its text.
im::MessageRecord text(const QString& id, qint64 time, bool own = false,
                       const ChatTarget& chat = kWangChat)
{
    im::MessageRecord message = base(id, time, own, chat);
    message.setElement(im::TextElem{QStringLiteral("text ") + id});
    return message;
}

// The JSON goes into the element's data, the first of its three parts. The page has to read the
// kind of row from it: file, card, to-do event or notice.
im::MessageRecord custom(const QString& id, qint64 time, const QString& data, bool own = false,
                         const ChatTarget& chat = kWangChat)
{
    im::MessageRecord message = base(id, time, own, chat);
    message.setElement(im::CustomElem{data, {}, {}});
    return message;
}

// Describes a file without uploading one. The id is unknown to the local server unless a test puts
// it there, so a download of it fails, which some tests want. The content type may be empty, as
// for the picture known by its name alone.
QString fileData(const QString& fileId, const QString& name, const QString& contentType,
                 const ChatTarget& chat = kWangChat)
{
    ChatFileMessagePayload payload;
    payload.fileId = fileId;
    payload.fileName = name;
    payload.contentType = contentType;
    payload.sizeBytes = 2048;
    payload.conversationId = chat.conversationId();
    payload.uploadedAt = QDateTime::currentDateTimeUtc();
    return payload.toJsonString();
}

QString json(const QJsonObject& object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

} // namespace

// m_app owns the server, the IM SDK and the host; m_sdk and m_host are borrowed from it and set
// again by init. The helpers act on the page last opened by `open`, partly through real input
// events and partly by calling its state objects, and the tests then poll the rows, the holder or
// the items on screen.
class TestChatPage : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<FakeImQmlApp> m_app;
    im::FakeImSdk* m_sdk = nullptr;
    QmlHost* m_host = nullptr;
    // The scene owns the loader and the loader owns the page. Guarded pointers turn null when
    // these are destroyed, and tests wait for exactly that after they deactivate the loader.
    QPointer<QQuickItem> m_loader;
    QPointer<QQuickItem> m_page;

    ProviderContainer& container() { return m_host->container(); }
    // Needs a loaded page, as do rows() and list() below: m_page is dereferenced without a check,
    // so these are not to be called between removing a page and loading the next.
    ChatPageState* state() { return m_page->property("pageState").value<ChatPageState*>(); }
    ChatRowModel* rows() { return state()->rowModel(); }
    // Reading a provider creates its holder if there is none yet. Tests that must show that no
    // holder was made ask container().exists() instead.
    ChatNotifier& chat(const ChatTarget& target) { return container().read(chatProvider(target)); }
    QQuickItem* list() { return findItem(m_page, QStringLiteral("messageList")); }

    // The page sits in a loader, so that a test can remove it as the pane does.
    void open(const ChatTarget& target, const QString& locate = {}, bool waitReady = true)
    {
        m_loader = m_host->loadQml(R"(
            import QtQuick
            import Varmesh.Chat
            Loader {
                property var chatTarget
                property string locate
                active: false
                sourceComponent: Component {
                    ChatPage {
                        target: chatTarget
                        embedded: true
                        locateMessageId: locate
                    }
                }
            })");
        QVERIFY(m_loader);
        // The loader starts inactive so that the target and the message to locate are in place
        // before the page is built; a page keeps the target it was built with.
        m_loader->setProperty("chatTarget", QVariant::fromValue(target));
        m_loader->setProperty("locate", locate);
        // A Loader that is not asynchronous builds its item during this call, so the item can be
        // read on the next line.
        m_loader->setProperty("active", true);
        m_page = m_loader->property("item").value<QQuickItem*>();
        QVERIFY(m_page);
        QVERIFY(m_host->show());
        // Tests of the title and the mute mark pass false: they look at what the page shows from
        // its target, without waiting for the history.
        if (waitReady) {
            QTRY_COMPARE_WITH_TIMEOUT(chat(target).state().status, ChatStatus::ready, kWait);
        }
    }

    // Row 0 is the newest message, so the result reads from the bottom of the chat upward.
    QList<Kind> kinds()
    {
        QList<Kind> result;
        for (int row = 0; row < rows()->rowCount(); ++row) {
            result.append(rows()->kindAt(row));
        }
        return result;
    }

    QString roleText(int row, int role)
    {
        return rows()->data(rows()->index(row), role).toString();
    }

    // Scrolls the list to its oldest end, as a user dragging the scroll bar up.
    void scrollToTop()
    {
        QQuickItem* view = list();
        // A ListView's content need not start at zero, and its origin shifts as older rows are
        // added, so it is read anew on each call.
        const qreal top = view->property("originY").toReal() - 12;
        view->setProperty("contentY", top);
        // Setting contentY from outside is no user movement as far as the list can tell. These two
        // calls to its own functions stand in for the movement and make it report the new place,
        // which is what starts the loading of older messages.
        QMetaObject::invokeMethod(view, "userMoved");
        QMetaObject::invokeMethod(view, "report", Q_ARG(QVariant, true));
    }

    // Asks the list's own function for the distance between the viewport and the newest end. The
    // answer travels as QVariant because functions written in QML return that type.
    qreal offsetFromNewest()
    {
        QVariant offset;
        QMetaObject::invokeMethod(list(), "offsetFromNewest", Q_RETURN_ARG(QVariant, offset));
        return offset.toReal();
    }

    // The delegate of the message with `key`, or null while it is not built.
    QQuickItem* delegateOf(const QString& key)
    {
        // Delegates are children of the view's content item, next to items that are not messages.
        // Those have no messageKey, read as an empty string, and so do not match.
        auto* content = list()->property("contentItem").value<QQuickItem*>();
        for (QQuickItem* child : content->childItems()) {
            if (child->property("messageKey").toString() == key) {
                return child;
            }
        }
        return nullptr;
    }

    // Whether the message's row lies wholly inside the list's viewport.
    bool isShown(const QString& key)
    {
        QQuickItem* row = delegateOf(key);
        if (!row || !row->isVisible()) {
            return false;
        }
        // Compared in the list's own coordinates. A row cut off at the top or bottom edge does not
        // count as shown.
        const QRectF box = row->mapRectToItem(list(), QRectF(0, 0, row->width(), row->height()));
        return box.top() >= 0 && box.bottom() <= list()->height();
    }

    // Texts of one to nine lines, so that rows are built with heights other than the list's
    // estimate.
    QList<im::MessageRecord> unevenHistory(int count)
    {
        // Message i gets (i * 7) % 9 + 1 lines: m0 has 1, m1 has 8, m2 has 6. Neighbours differ in
        // height, while the run is the same each time. One message in four is the user's own. The
        // list runs from oldest to newest, one second apart.
        QList<im::MessageRecord> history;
        for (int i = 0; i < count; ++i) {
            im::MessageRecord message =
                text(QStringLiteral("m%1").arg(i), now() - 5000 + i, i % 4 == 0);
            QStringList lines;
            for (int line = 0; line <= (i * 7) % 9; ++line) {
                lines.append(QStringLiteral("Строка %1 сообщения %2").arg(line).arg(i));
            }
            message.setElement(im::TextElem{lines.join(u'\n')});
            history.append(message);
        }
        return history;
    }

    // One step of the wheel over the middle of the list: a mouse's notch (angle) or a touchpad's
    // pixels (platforms send an angle with them; Qt Quick drops a phased step without one after
    // an accepted step).
    void wheel(QPoint angle, QPoint pixels = {})
    {
        QQuickWindow* window = m_page->window();
        const QPointF at = list()->mapToScene(QPointF(list()->width() / 2, list()->height() / 2));
        // The phase follows from the pixels: a mouse notch has none and goes without a phase, a
        // touchpad step is an update within a running gesture. sendEvent delivers at once, so the
        // list has the event when this returns.
        QWheelEvent event(at, window->mapToGlobal(at), pixels, angle, Qt::NoButton, Qt::NoModifier,
                          pixels.isNull() ? Qt::NoScrollPhase : Qt::ScrollUpdate, false);
        QCoreApplication::sendEvent(window, &event);
    }

    // The lowest message row wholly inside the viewport, or an empty key.
    QString lowestWholeRow()
    {
        auto* content = list()->property("contentItem").value<QQuickItem*>();
        QString key;
        // Below any position a whole row can have, so the first one that fits is taken.
        qreal lowest = -1;
        for (QQuickItem* child : content->childItems()) {
            const QString childKey = child->property("messageKey").toString();
            if (childKey.isEmpty() || !child->isVisible()) {
                continue;
            }
            const QRectF box =
                child->mapRectToItem(list(), QRectF(0, 0, child->width(), child->height()));
            // Rows cut off at an edge are passed over: the caller measures from this row, and a
            // whole one is certain to have been built.
            if (box.top() >= 0 && box.bottom() <= list()->height() && box.bottom() > lowest) {
                lowest = box.bottom();
                key = childKey;
            }
        }
        return key;
    }

    // Where the message's row starts, in the list's viewport.
    qreal topOf(const QString& key)
    {
        QQuickItem* row = delegateOf(key);
        // A row that is not built gives NaN. A comparison such as qAbs(moved - 72) <= 2 is false
        // for NaN, so a row lost on the way fails the test instead of passing for one that did not
        // move.
        return row ? row->mapToItem(list(), QPointF(0, 0)).y() : qQNaN();
    }

    // How far each step moved what the user reads (positive: toward older messages), measured on
    // the row that was lowest on screen before the step, once the frames after it have run.
    QList<qreal> stepsSeen(int steps, const std::function<void()>& step)
    {
        QList<qreal> moved;
        for (int i = 0; i < steps; ++i) {
            // Chosen anew for each step, because the row measured last time may have been scrolled
            // out. It is the row, not contentY, that is measured: contentY can change along with
            // the content's origin while the picture stands still.
            const QString key = lowestWholeRow();
            const qreal before = topOf(key);
            step();
            QTest::qWait(40);
            moved.append(topOf(key) - before);
        }
        return moved;
    }

    // For failure messages: the whole series, such as "72.0 72.0 31.5", shows at which step the
    // list went wrong.
    static QString described(const QList<qreal>& values)
    {
        QStringList texts;
        for (qreal value : values) {
            texts.append(QString::number(value, 'f', 1));
        }
        return texts.join(u' ');
    }

    // Empty while no toast is up, so it can be polled. A toast stays current until the next
    // replaces it; a test that expects the same words twice therefore compares the toast items as
    // well.
    QString currentToastText()
    {
        QQuickItem* view = AppToast::instance().currentView();
        QQuickItem* message = view ? findItem(view, QStringLiteral("toastMessage")) : nullptr;
        return message ? message->property("text").toString() : QString();
    }

    // Asks the local server, through its development surface, for what a test needs.
    void dev(const QByteArray& method, const QString& path, const QJsonObject& body = {})
    {
        localserver::TestClient client(m_app->server->baseUrl(), m_app->server->devKey());
        QVERIFY(client.dev(method, path, body).isOk());
    }

    // Handled as a plain QObject: the tests reach the settings by property name and by the text
    // form of their signals.
    QObject* translationSettings()
    {
        return findItem(m_page, QStringLiteral("chatTranslationBar"))
            ->property("settings")
            .value<QObject*>();
    }

    // Gives an empty string for a missing root, a missing item and a hidden one. It can thus be
    // polled while a delegate is being rebuilt, and comparing with an empty string asks whether
    // the text is off the screen.
    QString shownText(QQuickItem* root, const QString& name)
    {
        QQuickItem* item = root ? findItem(root, name) : nullptr;
        return item && item->isVisible() ? item->property("text").toString() : QString();
    }

    // The open action menu, or null.
    QQuickItem* menuLayer()
    {
        return findItem(m_page->window()->contentItem(), QStringLiteral("menuLayer"));
    }

    // The labels of the open menu's entries, in order.
    QStringList menuLabels()
    {
        QStringList labels;
        // The menu opens in the window, not inside the page, so it is searched for from the
        // window's content item.
        QQuickItem* panel = findItem(m_page->window()->contentItem(), QStringLiteral("menuPanel"));
        for (QQuickItem* label : findItems(panel, QStringLiteral("menuEntryLabel"))) {
            labels.append(label->property("text").toString());
        }
        return labels;
    }

    void openMenuOf(const QString& key)
    {
        const int row = rows()->rowOfMessage(key);
        QVERIFY(row >= 0);
        // Asks for the menu directly, with an invented bubble rectangle and no pointer, which
        // saves a test from finding the bubble on screen. The way from a real press to this
        // request has its own test, aPressOnABubbleAsksForItsMenuWithItsPlace.
        state()->requestMessageMenu(row, QRectF(300, 300, 200, 40), false, QVariant(), QString());
        QTRY_VERIFY(menuLayer());
    }

    void chooseEntry(const QString& icon)
    {
        // Entries are found by their icon's name, "menuEntry_pin" for "pin", so the choice does
        // not depend on the language of the labels.
        QQuickItem* entry =
            findItem(m_page->window()->contentItem(), QStringLiteral("menuEntry_") + icon);
        QVERIFY(entry);
        // The panel has faded in.
        QQuickItem* panel = findItem(m_page->window()->contentItem(), QStringLiteral("menuPanel"));
        QTRY_COMPARE(panel->opacity(), 1.0);
        clickItem(entry);
        // Returning before the layer has gone would let it catch the next click of the test.
        QTRY_VERIFY(!menuLayer());
    }

    ChatMultiSelectState* selection()
    {
        return m_page->property("selection").value<ChatMultiSelectState*>();
    }

    // A tap on the row of the message in multi-select.
    void tapToSelect(const QString& key)
    {
        // The area is looked up again for the click, since the delegate may have been rebuilt
        // since multi-select came on.
        QTRY_VERIFY(delegateOf(key) && findItem(delegateOf(key), QStringLiteral("selectionArea")));
        clickItem(findItem(delegateOf(key), QStringLiteral("selectionArea")));
    }

    // Wang's and Emily's chats in the conversation list, as forward targets.
    void listTwoChats()
    {
        QList<im::ConversationRecord> entries;
        for (const QString& id : {kWangId, kEmilyId}) {
            im::ConversationRecord entry;
            entry.conversationID = QStringLiteral("c2c_") + id;
            entry.type = im::ConversationType::C2c;
            entry.userID = id;
            entry.activeTime = now();
            entries.append(entry);
        }
        // Both entries arrive in one call, so waiting for Emily's, the second, covers Wang's too.
        // The forward page can offer these chats once the list holds them.
        m_sdk->raiseNewConversations(entries);
        QTRY_VERIFY_WITH_TIMEOUT(container()
                                     .read(conversationListProvider)
                                     .state()
                                     .find(QStringLiteral("c2c_") + kEmilyId),
                                 kWait);
    }

    AppRouter& router() { return container().read(appRouterProvider); }

    // The forward page the router shows once the bar's button pushed it, loaded over the chat
    // as the root navigator would show it.
    QQuickItem* shownForwardPage()
    {
        // Null when the router does not get there within the default wait; callers verify the
        // result.
        if (!QTest::qWaitFor([this] { return router().location() == u"/chat-forward"; })) {
            return nullptr;
        }
        // A copy, so that it stays usable whatever the navigator does with its pages. The host has
        // no view that follows the router, hence the explicit load with the route's own source and
        // properties.
        const RoutePage routed = router().rootNavigator()->pages().last();
        return m_host->load(routed.source, routed.properties);
    }

    ChatForwardTargetPageState* forwardState(QQuickItem* page)
    {
        return qobject_cast<ChatForwardTargetPageState*>(
            page->property("pageState").value<QObject*>());
    }

    // Ticks the chats on the forward page, presses "Send(n)" and "Send" in the confirmation.
    void sendForwardTo(QQuickItem* page, const QStringList& userIds)
    {
        for (const QString& id : userIds) {
            const QString name = QStringLiteral("forwardTarget_c2c_") + id;
            QTRY_VERIFY(findItem(page, name));
            clickItem(findItem(page, name));
        }
        // The ticks must have been counted before Send is pressed, as the confirmation works with
        // that selection.
        QTRY_COMPARE(forwardState(page)->selectedCount(), userIds.size());
        clickItem(findItem(page, QStringLiteral("forwardSend")));
        QQuickItem* confirm = nullptr;
        // Searched for in the dialog, because the name alone could also match an item of a page
        // below. When this function returns the confirmation has been clicked, but the sends may
        // still be running.
        QTRY_VERIFY((confirm = dialogItem(QStringLiteral("sendButton"))));
        clickItem(confirm);
    }

    // The item with `name` in the open dialog (the window's overlay), not the page's own.
    QQuickItem* dialogItem(const QString& name)
    {
        for (QQuickItem* item : findItems(m_host->window().contentItem(), name)) {
            if (!item->isVisible()) {
                continue;
            }
            // Popups of Qt Quick Controls are parented to the window's overlay. Walking up to an
            // item of such a class tells a dialog's button from one of the same name on a page.
            for (QQuickItem* up = item->parentItem(); up; up = up->parentItem()) {
                if (QByteArray(up->metaObject()->className()).contains("Overlay")) {
                    return item;
                }
            }
        }
        return nullptr;
    }

    // The forwarded copies of `text` that went into the chat with `userId`.
    int forwardedCopies(const QString& userId, const QString& text)
    {
        int copies = 0;
        // The fake SDK numbers what is sent through it "fake-msg-…", while seeded messages keep
        // the ids the test gave them. So in Wang's chat the seeded "text a" is not counted, and
        // after one forward the answer is 1. The status leaves out copies that are pending or were
        // refused.
        for (const im::MessageRecord& message :
             m_sdk->state().history.value(QStringLiteral("c2c_") + userId)) {
            const auto* element = message.elem<im::TextElem>();
            if (message.msgID.startsWith(u"fake-msg-") &&
                message.status == im::MessageStatus::Sent && element && element->text == text) {
                ++copies;
            }
        }
        return copies;
    }

    // Asks the backend rather than the page, and takes the total it reports, which does not depend
    // on how many entries the first page of the list holds.
    qint64 storedFavorites()
    {
        return waitForTask(container()
                               .read(favoritesRepositoryProvider)
                               .fetchList(0, QString(), std::nullopt))
            .total;
    }

    // Opens the chat with messages "a", "b" and "c", lists two chats to forward to, and selects
    // all three through the message menu and taps, as a user starts a forward.
    void selectThreeToForward()
    {
        // "c" is the user's own, so the forwards cover both directions. The message whose menu
        // starts multi-select is selected by that, so two taps are enough to reach three.
        m_sdk->seedMessages(
            {text("a", now() - 30), text("b", now() - 20), text("c", now() - 10, true)});
        open(kWangChat);
        listTwoChats();
        QTRY_VERIFY_WITH_TIMEOUT(rows()->rowOfMessage("c") >= 0, kWait);
        openMenuOf("a");
        chooseEntry(QStringLiteral("checklist"));
        QTRY_VERIFY(selection()->active());
        tapToSelect("b");
        tapToSelect("c");
    }

    // Wang's chat with a merged forward of `records` (its abstract line given), opened by a tap.
    void openMergedForward(const QString& abstract, const QList<im::MessageRecord>& records)
    {
        // The records travel inside the merged message and are not seeded into the chat, so what
        // the opened history shows can come from nowhere else.
        im::MergerElem merger;
        merger.title = QStringLiteral("王小明");
        merger.abstractList = {abstract};
        merger.messageList = records;
        im::MessageRecord merged = base("merged", now() - 5, false, kWangChat);
        merged.setElement(merger);
        m_sdk->seedMessages({merged});
        open(kWangChat);
        QQuickItem* bubble = nullptr;
        // A failed check in here returns from this helper and not from the test that called it,
        // which is why callers ask currentTestFailed() before they go on.
        QTRY_VERIFY_WITH_TIMEOUT((bubble = findItem(m_page, QStringLiteral("mergerBubble"))),
                                 kWait);
        clickItem(bubble);
    }

private Q_SLOTS:
    void theMenuTintsItsRowAndClosesWithoutActing()
    {
        // The user's own, recent text gets the Recall entry; the partner's serves the reply at the
        // end.
        m_sdk->seedMessages({text("t", now() - 20, true), text("p", now() - 10)});
        open(kWangChat);
        QTRY_VERIFY_WITH_TIMEOUT(rows()->rowOfMessage("t") >= 0, kWait);
        openMenuOf("t");
        // Russian: the own text of a moment ago has every entry, Recall last.
        QCOMPARE(menuLabels(),
                 (QStringList{"Ответить", "Копировать", "Переслать", "В избранное", "Перевести",
                              "Закрепить", "Задача", "Выбрать", "Отозвать"}));
        const int row = rows()->rowOfMessage("t");
        QVERIFY(rows()->data(rows()->index(row), ChatRowModel::MenuOpenRole).toBool());
        // A click outside the panel closes it, untints the row and runs nothing.
        QTest::mouseClick(m_page->window(), Qt::LeftButton, {}, QPoint(5, 5));
        QTRY_VERIFY(!menuLayer());
        // The menu's answer reaches the page after its layer has gone.
        QTRY_VERIFY(!rows()->data(rows()->index(row), ChatRowModel::MenuOpenRole).toBool());
        QVERIFY(!selection()->active());
        QVERIFY(state()->replyDraft() == std::nullopt);

        // Reply from the menu quotes the message and puts the keyboard in the composer's field.
        openMenuOf("p");
        chooseEntry(QStringLiteral("reply"));
        QTRY_COMPARE(state()->replyToMessageKey(), QStringLiteral("p"));
        QTRY_COMPARE(m_page->window()->activeFocusItem(),
                     findItem(m_page, QStringLiteral("composerField")));
    }

    void pinFromTheMenuPinsAndSaysSo()
    {
        m_sdk->seedMessages({text("p", now() - 10)});
        open(kWangChat);
        QTRY_VERIFY_WITH_TIMEOUT(rows()->rowOfMessage("p") >= 0, kWait);
        openMenuOf("p");
        chooseEntry(QStringLiteral("pin"));
        // The holder's state is awaited before the next line reads through the optional, which
        // must not be empty there.
        QTRY_VERIFY_WITH_TIMEOUT(chat(kWangChat).state().pinnedMessage.has_value(), kWait);
        QCOMPARE(chat(kWangChat).state().pinnedMessage->messageId, QStringLiteral("p"));
        QTRY_COMPARE(currentToastText(), QStringLiteral("Сообщение закреплено"));
    }

    // My Favorites, open in the pane before, takes in what the chat's menu stores.
    void aFavoriteFromTheMenuShowsInMyFavorites()
    {
        // Loaded before the chat so that the favourite is stored while this page is already
        // showing its list; opened afterwards it would simply fetch the new entry.
        QQuickItem* favorites =
            m_host->load(QUrl(QStringLiteral("qrc:/Varmesh/Favorites/FavoritesPage.qml")),
                         {{QStringLiteral("embedded"), true}});
        QVERIFY(favorites);
        QVERIFY(m_host->show());
        QObject* favoritesState = favorites->property("pageState").value<QObject*>();
        // The body has to leave its first value before the rows are counted, otherwise `before`
        // could be taken from a list still loading.
        QTRY_VERIFY_WITH_TIMEOUT(favoritesState->property("body").toInt() != 0, kWait);
        const auto shownRows = [&] {
            return findItems(favorites, QStringLiteral("favoriteRow")).size();
        };
        const qsizetype before = shownRows();

        m_sdk->seedMessages({text("p", now() - 10)});
        open(kWangChat);
        QTRY_VERIFY_WITH_TIMEOUT(rows()->rowOfMessage("p") >= 0, kWait);
        openMenuOf("p");
        chooseEntry(QStringLiteral("bookmark"));
        QTRY_COMPARE_WITH_TIMEOUT(currentToastText(), QStringLiteral("Добавлено в избранное"),
                                  kWait);
        // One row more than before, whatever the list held at the start. The check below takes the
        // first row because the new favourite goes on top.
        QTRY_COMPARE_WITH_TIMEOUT(shownRows(), before + 1, kWait);
        QCOMPARE(findItem(findItems(favorites, QStringLiteral("favoriteRow")).first(),
                          QStringLiteral("summaryText"))
                     ->property("text")
                     .toString(),
                 QStringLiteral("text p"));
    }

    // Drives a batch that breaks off in the middle. Five messages are selected, the backend stores
    // two and refuses the third, and the selection must shrink to exactly those not stored, so
    // that a second try neither loses nor repeats one.
    void multiSelectKeepsOnlyTheFailedFavoritesSelected()
    {
        QList<im::MessageRecord> seeded;
        for (int i = 1; i <= 5; ++i) {
            seeded.append(text(QStringLiteral("m%1").arg(i), now() - 100 + i));
        }
        m_sdk->seedMessages(seeded);
        open(kWangChat);
        QTRY_VERIFY_WITH_TIMEOUT(rows()->rowOfMessage("m5") >= 0, kWait);
        openMenuOf("m3");
        chooseEntry(QStringLiteral("checklist"));
        QTRY_VERIFY(selection()->active());
        // The others are picked by a tap on their rows, newest first.
        for (const QString key : {"m5", "m4", "m2", "m1"}) {
            rows()->toggleSelection(rows()->rowOfMessage(key));
        }
        QCOMPARE(selection()->selectedCount(), 5);
        QVERIFY(rows()
                    ->data(rows()->index(rows()->rowOfMessage("m1")), ChatRowModel::SelectedRole)
                    .toBool());

        // The backend takes two, then refuses the third.
        localserver::FaultInjector& faults = m_app->server->context().faults();
        localserver::Fault pass;
        pass.method = QStringLiteral("POST");
        pass.path = QStringLiteral("/api/app/v1/favorites");
        pass.remaining = 2;
        // Order matters: the first fault has no status and lets two requests through, the second
        // then answers one with an error. Requests after these three are not touched, so the retry
        // succeeds.
        faults.add(pass);
        localserver::Fault refuse = pass;
        refuse.status = 500;
        refuse.code = QStringLiteral("INTERNAL_ERROR");
        refuse.remaining = 1;
        faults.add(refuse);

        selection()->favoriteSelected();
        QTRY_COMPARE_WITH_TIMEOUT(currentToastText(),
                                  QStringLiteral("Не удалось добавить в избранное. Повторите "
                                                 "попытку позже."),
                                  kWait);
        // The two stored are m1 and m2: favourites go out from the oldest, although the messages
        // were picked in the order m3, m5, m4, m2, m1.
        QCOMPARE(storedFavorites(), 2);
        // The two oldest were added: the rest stays selected, the mode stays on.
        QVERIFY(selection()->active());
        QCOMPARE(selection()->selectedKeys(), (QSet<QString>{"m3", "m4", "m5"}));

        // Another try adds only those three, and ends the mode.
        selection()->favoriteSelected();
        QTRY_VERIFY_WITH_TIMEOUT(!selection()->active(), kWait);
        // Two from the first try and three from the second. A repeated m1 or m2 would have been a
        // sixth request.
        QCOMPARE(storedFavorites(), 5);
        QTRY_COMPARE(currentToastText(), QStringLiteral("Добавлено в избранное"));
    }

    // A recalled message leaves the selection: the header counts what is left, and nothing of it
    // is favourited or forwarded.
    void aRecalledMessageLeavesTheSelection()
    {
        m_sdk->seedMessages({text("a", now() - 30), text("b", now() - 20)});
        open(kWangChat);
        QTRY_VERIFY_WITH_TIMEOUT(rows()->rowOfMessage("b") >= 0, kWait);
        openMenuOf("a");
        chooseEntry(QStringLiteral("checklist"));
        QTRY_VERIFY(selection()->active());
        tapToSelect("b");
        // The header's count is read from the screen, not from the selection object, so this also
        // covers that the label follows the change.
        QQuickItem* count = findItem(m_page, QStringLiteral("selectCount"));
        QTRY_COMPARE(count->property("text").toString(), QStringLiteral("Выбрано сообщений: 2"));
        m_sdk->raiseMessageRecalled(QStringLiteral("b"), std::nullopt);
        // The row is still in the list after the recall, as a notice. The message left the
        // selection because of its new state, not because its row went away.
        QTRY_VERIFY_WITH_TIMEOUT(rows()->kindAt(rows()->rowOfMessage("b")) == Kind::Revoked, kWait);
        QTRY_COMPARE(count->property("text").toString(), QStringLiteral("Выбрано сообщений: 1"));
        QCOMPARE(selection()->selectedKeys(), (QSet<QString>{"a"}));
        QVERIFY(!rows()
                     ->data(rows()->index(rows()->rowOfMessage("b")), ChatRowModel::SelectedRole)
                     .toBool());
        // This list is what favouriting and forwarding work on, so it is checked apart from the
        // keys.
        QCOMPARE(selection()->selectedMessages().size(), 1);
        QCOMPARE(selection()->selectedMessages().first().msgID, QStringLiteral("a"));
    }

    // The card on its own, unopened. The message has no records, just a title of spaces and five
    // abstract lines, one case for the fallback title and one for the cut after three lines.
    void aMergedForwardShowsItsCard()
    {
        im::MessageRecord merged = base("merged", now() - 5, false, kWangChat);
        im::MergerElem merger;
        merger.title = QStringLiteral("   ");
        merger.abstractList = {"a: 1", "b: 2", "c: 3", "d: 4", "e: 5"};
        merged.setElement(merger);
        m_sdk->seedMessages({merged});
        open(kWangChat);
        QTRY_VERIFY_WITH_TIMEOUT(rows()->rowOfMessage("merged") >= 0, kWait);
        const int row = rows()->rowOfMessage("merged");
        QCOMPARE(rows()->kindAt(row), Kind::Merged);
        QTRY_VERIFY(findItem(m_page, QStringLiteral("mergerBubble")));
        // A title of blanks reads "Chat History"; three of the five abstracts show.
        QCOMPARE(findItem(m_page, QStringLiteral("mergerTitle"))->property("text").toString(),
                 QStringLiteral("История чата"));
        QCOMPARE(findItems(m_page, QStringLiteral("mergerAbstract")).size(), 3);
    }
    // A tap on a merged forward opens its history over the chat; a forwarded picture that the
    // backend no longer holds says so there rather than loading for ever.
    void aMergedForwardOpensItsHistoryWithItsPictures()
    {
        openMergedForward(
            QStringLiteral("王小明: [Image]"),
            {custom("inner", now() - 60,
                    fileData("f-gone", QStringLiteral("photo.png"), QStringLiteral("image/png")),
                    false, kWangChat)});
        // The helper's checks end the helper alone; without this the test would go on and wait for
        // an item that cannot come.
        if (QTest::currentTestFailed()) {
            return;
        }
        QQuickItem* failed = nullptr;
        // The history opens as a dialog over the chat, so the item is looked for in the overlay.
        // Its file id was never uploaded to the local server, so the picture has to end as failed.
        QTRY_VERIFY_WITH_TIMEOUT((failed = dialogItem(QStringLiteral("mergedImageFailed"))), kWait);
        QCOMPARE(failed->property("text").toString(),
                 QStringLiteral("Не удалось загрузить изображение"));
    }
    // A secondary click on a record of the opened history shows the chat's own action menu over
    // it, with the entries a forwarded text offers.
    void aMergedHistorysRecordOpensTheChatsActionMenu()
    {
        openMergedForward(QStringLiteral("王小明: text inner"),
                          {text("inner", now() - 60, false, kWangChat)});
        if (QTest::currentTestFailed()) {
            return;
        }
        QQuickItem* record = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((record = dialogItem(QStringLiteral("mergedTextBubble"))), kWait);
        // The bubble can be found before it has been laid out, and the centre computed below would
        // then be its corner.
        QTRY_VERIFY(record->width() > 0 && record->height() > 0);
        const QPoint centre =
            record->mapToScene(QPointF(record->width() / 2, record->height() / 2)).toPoint();
        QTest::mouseClick(record->window(), Qt::RightButton, {}, centre);
        QTRY_VERIFY_WITH_TIMEOUT(
            findItem(record->window()->contentItem(), QStringLiteral("menuEntry_copy")), kWait);
    }
    // Back does nothing while the forward goes out: the page waits for its sends and then tells
    // the chat, which leaves multi-select, so nothing is offered for sending twice.
    void theForwardPageStaysUntilItsSendsEnd()
    {
        selectThreeToForward();
        QCOMPARE(selection()->selectedCount(), 3);

        // Set before the sends start. With the answer to the first postMessage held back, the page
        // stays in its sending state for as long as the test needs.
        m_sdk->holdAnswers(QStringLiteral("postMessage"));
        clickItem(findItem(m_page, QStringLiteral("forwardOneByOne")));
        QQuickItem* page = shownForwardPage();
        QVERIFY(page);
        sendForwardTo(page, {kWangId, kEmilyId});
        QTRY_VERIFY(forwardState(page)->sending());
        // One and not six, though three messages go to two chats: the next send waits for the
        // answer to the one before.
        QTRY_COMPARE(m_sdk->heldAnswerCount(), 1);

        clickItem(findItem(page, QStringLiteral("forwardBack")));
        // There is nothing to wait for when Back is ignored, so the page gets a moment in which a
        // wrong reaction would show.
        QTest::qWait(100);
        QCOMPARE(router().location(), QStringLiteral("/chat-forward"));
        QVERIFY(selection()->busy());

        m_sdk->releaseHeldAnswers();
        QTRY_VERIFY_WITH_TIMEOUT(router().location() != u"/chat-forward", kWait);
        QTRY_VERIFY(!selection()->active());
        // Three messages in each of two chats, one copy apiece. The click on Back in the middle
        // has neither dropped nor doubled one.
        for (const QString& id : {kWangId, kEmilyId}) {
            for (const QString key : {"a", "b", "c"}) {
                QCOMPARE(forwardedCopies(id, QStringLiteral("text ") + key), 1);
            }
        }
    }

    // A forward that fails after one message went: the open chat shows that one, and the next
    // try sends only the two that did not go.
    void aRetriedForwardSendsOnlyWhatDidNotGo()
    {
        selectThreeToForward();

        m_sdk->holdAnswers(QStringLiteral("postMessage"));
        clickItem(findItem(m_page, QStringLiteral("forwardOneByOne")));
        QQuickItem* page = shownForwardPage();
        QVERIFY(page);
        sendForwardTo(page, {kWangId});
        // The first send is under way before the failure is set up, so the refusal meets the
        // second call and not this one.
        QTRY_COMPARE_WITH_TIMEOUT(m_sdk->heldAnswerCount(), 1, kWait);
        // The first copy goes, the second is refused.
        m_sdk->failCall(QStringLiteral("postMessage"), 20003);
        m_sdk->releaseHeldAnswers();
        QTRY_COMPARE_WITH_TIMEOUT(currentToastText(), QStringLiteral("Не удалось переслать"),
                                  kWait);
        QVERIFY(!forwardState(page)->sending());
        QCOMPARE(router().location(), QStringLiteral("/chat-forward"));
        QCOMPARE(forwardedCopies(kWangId, QStringLiteral("text a")), 1);
        // The open chat shows the copy that went.
        const auto shownCopies = [this] {
            int copies = 0;
            for (const im::MessageRecord& message : chat(kWangChat).state().messages) {
                const auto* element = message.elem<im::TextElem>();
                // Adds a bool as 0 or 1. The seeded "text a" is left out by its id, so this counts
                // copies the open chat has taken in from the forward.
                copies +=
                    message.msgID.startsWith(u"fake-msg-") && element && element->text == u"text a";
            }
            return copies;
        };
        QTRY_COMPARE_WITH_TIMEOUT(shownCopies(), 1, kWait);

        // The target is still ticked from the first try, so Send is pressed again directly instead
        // of going through sendForwardTo, which would tap the chat once more.
        clickItem(findItem(page, QStringLiteral("forwardSend")));
        QQuickItem* confirm = nullptr;
        QTRY_VERIFY((confirm = dialogItem(QStringLiteral("sendButton"))));
        clickItem(confirm);
        QTRY_VERIFY_WITH_TIMEOUT(router().location() != u"/chat-forward", kWait);
        QTRY_VERIFY(!selection()->active());
        // "a" must still be there once: the second try sent "b" and "c" alone.
        for (const QString key : {"a", "b", "c"}) {
            QCOMPARE(forwardedCopies(kWangId, QStringLiteral("text ") + key), 1);
        }
    }

    void init()
    {
        // A binding loop is a fault of the page, whichever test shows it.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("Binding loop")));
        // Builds the server, the SDK and the host anew for each test function, so history,
        // favourites, armed faults and held answers do not pass from one to the next. Signing in
        // as Anna comes before any page is opened.
        m_app = std::make_unique<FakeImQmlApp>(QSize(900, 700));
        QVERIFY2(m_app->isReady(), qPrintable(m_app->errorString()));
        m_sdk = &m_app->sdk;
        m_host = m_app->host.get();
        QVERIFY(m_app->signIn(kAnnaPhone));
        // The page's texts in Russian: the longest of the three languages.
        container().read(localeProvider).setLocale(QLocale(QStringLiteral("ru")));
    }

    // Resetting m_app destroys the host and with it the page. m_sdk and m_host point into m_app,
    // so they are not to be used until the next init has set them.
    void cleanup()
    {
        m_page = nullptr;
        m_app.reset();
    }

    void everyRowKindWithItsSeparator()
    {
        // A minute ago and exactly 24 hours before that, so the messages fall on two days and the
        // chat needs two separators.
        const qint64 today = now() - 60;
        const qint64 yesterday = today - 86400;
        QJsonObject todo{{"biz", "varmesh.group_todo"},
                         {"action", "created"},
                         {"conversation_id", kTeamChat.conversationId()},
                         {"operator_name", "Wang"},
                         {"todo", QJsonObject{{"id", "t1"},
                                              {"title", "Подготовить темы"},
                                              {"created_at", "2026-01-01T10:00:00Z"}}}};
        im::MessageRecord todoEvent = custom("todo", yesterday + 2, json(todo), false, kTeamChat);
        // The to-do event and the friend notice are marked as coming from the service rather than
        // from a member of the group.
        todoEvent.sentByService = true;
        im::MessageRecord friends = custom(
            "friends", yesterday + 3, json({{"biz", "varmesh.friend_accepted"}}), false, kTeamChat);
        friends.sentByService = true;
        im::MessageRecord recalled = text("recalled", yesterday + 4, false, kTeamChat);
        recalled.status = im::MessageStatus::Recalled;
        recalled.revoker = im::UserProfile{};
        // A name made of blanks has to count as no name; the notice then falls back to the sender,
        // which gives "Wang" below.
        recalled.revoker->nickName = QStringLiteral("  ");
        im::MessageRecord tips = base("tips", yesterday + 5, false, kTeamChat);
        tips.setElement(im::GroupTipsElem{});
        im::MessageRecord read = text("read", today + 4, true, kTeamChat);
        // Both flags are set: the message asked for a receipt and the partner has read it.
        // Together they give row 0 its read mark.
        read.needReadReceipt = true;
        read.isPeerRead = true;
        ChatContactCardPayload card{kWangId, QStringLiteral("王小明"), std::nullopt};
        m_sdk->seedMessages({
            text("peer", yesterday + 1, false, kTeamChat),
            todoEvent,
            friends,
            recalled,
            tips,
            custom("image", today + 1,
                   fileData("f-img", QStringLiteral("photo.png"), QStringLiteral("image/png"),
                            kTeamChat),
                   false, kTeamChat),
            custom("pdf", today + 2,
                   fileData("f-pdf", QStringLiteral("Отчёт.pdf"), QStringLiteral("application/pdf"),
                            kTeamChat),
                   false, kTeamChat),
            custom("card", today + 3, card.toJsonString(), true, kTeamChat),
            read,
        });
        open(kTeamChat);
        QTRY_COMPARE_WITH_TIMEOUT(rows()->rowCount(), 9, kWait);
        QCOMPARE(kinds(), (QList<Kind>{Kind::Text, Kind::ContactCard, Kind::File, Kind::Image,
                                       Kind::GroupTips, Kind::Revoked, Kind::FriendAccepted,
                                       Kind::TodoEvent, Kind::Text}));
        // A separator above the first message of each day.
        QStringList separated;
        for (int row = 0; row < rows()->rowCount(); ++row) {
            if (!roleText(row, ChatRowModel::SeparatorTextRole).isEmpty()) {
                separated.append(rows()->messageKeyAt(row));
            }
        }
        // The first message of today is the image, the first of yesterday "peer"; listed from row
        // 0 upward, today's comes first.
        QCOMPARE(separated, (QStringList{"image", "peer"}));
        QVERIFY(roleText(3, ChatRowModel::SeparatorTextRole).startsWith(u"Сегодня"));
        QCOMPARE(roleText(4, ChatRowModel::NoticeTextRole),
                 QStringLiteral("[Системное сообщение]"));
        // A recalling member without a name is named by the sender's label.
        QCOMPARE(roleText(5, ChatRowModel::NoticeTextRole),
                 QStringLiteral("Wang отозвал(а) сообщение"));
        QCOMPARE(roleText(6, ChatRowModel::NoticeTextRole),
                 QStringLiteral("Теперь вы друзья, можно начинать общение"));
        QVERIFY(roleText(7, ChatRowModel::NoticeTextRole).contains(u"Подготовить темы"));
        QCOMPARE(roleText(2, ChatRowModel::FileNameRole), QStringLiteral("Отчёт.pdf"));
        QCOMPARE(roleText(1, ChatRowModel::CardNicknameRole), QStringLiteral("王小明"));
        QVERIFY(rows()->data(rows()->index(0), ChatRowModel::ReadShownRole).toBool());
        // Every kind has its view.
        for (const char* name : {"textBubble", "contactCardBubble", "fileBubble", "imageBubble",
                                 "noticeText", "revokedText", "todoEvent", "readMark"}) {
            QTRY_VERIFY2_WITH_TIMEOUT(findItem(m_page, QString::fromLatin1(name)), name, kWait);
        }
        const QList<QQuickItem*> separators = findItems(m_page, QStringLiteral("daySeparator"));
        // Counts the visible ones, because a delegate may hold a separator that it keeps hidden.
        QCOMPARE(std::count_if(separators.begin(), separators.end(),
                               [](QQuickItem* item) { return item->isVisible(); }),
                 2);
        QVERIFY(findItem(m_page, QStringLiteral("workGroupLine"))->isVisible());
    }

    // Checks the change on a row that has already been drawn. The model's kind changes first, and
    // the delegate must then swap its content, which is why both are looked at.
    void aRecalledMessageTurnsIntoItsNotice()
    {
        m_sdk->seedMessages({text("a", now() - 20), text("b", now() - 10)});
        open(kWangChat);
        QTRY_VERIFY_WITH_TIMEOUT(delegateOf(QStringLiteral("b")), kWait);
        QVERIFY(findItem(delegateOf(QStringLiteral("b")), QStringLiteral("textBubble")));
        m_sdk->raiseMessageRecalled(QStringLiteral("b"), std::nullopt);
        QTRY_COMPARE_WITH_TIMEOUT(rows()->kindAt(rows()->rowOfMessage(QStringLiteral("b"))),
                                  Kind::Revoked, kWait);
        // The view shows the notice in place of the bubble, not the bubble it built before.
        QTRY_VERIFY(delegateOf(QStringLiteral("b")) &&
                    findItem(delegateOf(QStringLiteral("b")), QStringLiteral("revokedText")));
        QVERIFY(!findItem(delegateOf(QStringLiteral("b")), QStringLiteral("textBubble")));
        // In a one-to-one chat the notice speaks of the partner in general, where a group's notice
        // names the member.
        QCOMPARE(findItem(delegateOf(QStringLiteral("b")), QStringLiteral("revokedText"))
                     ->property("text")
                     .toString(),
                 QStringLiteral("Собеседник отозвал сообщение"));
    }

    // Two kinds of press lead to one signal with the message's key and an anchor: a map with the
    // bubble's rectangle in the window, whether the message is the user's own, and the pointer's
    // position if there was one worth keeping.
    void aPressOnABubbleAsksForItsMenuWithItsPlace()
    {
        m_sdk->seedMessages(
            {text("t", now() - 20, true),
             custom("doc", now() - 10, fileData("f1", "a.pdf", "application/pdf"))});
        open(kWangChat);
        QTRY_VERIFY_WITH_TIMEOUT(findItem(m_page, QStringLiteral("fileBubble")) &&
                                     findItem(m_page, QStringLiteral("textBubble")),
                                 kWait);
        QSignalSpy asked(state(), &ChatPageState::messageMenuRequested);
        QQuickWindow* window = m_page->window();
        const auto centreOf = [](QQuickItem* item) {
            return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
        };

        // A secondary click on a file: the bubble's place, no pointer.
        QQuickItem* file = findItem(m_page, QStringLiteral("fileBubble"));
        QTest::mouseClick(window, Qt::RightButton, {}, centreOf(file));
        QTRY_COMPARE(asked.size(), 1);
        QCOMPARE(asked.at(0).at(0).toString(), QStringLiteral("doc"));
        QVariantMap anchor = asked.at(0).at(1).toMap();
        // Compared in scene coordinates, the ones the menu needs, since it opens over the window
        // and not inside the list.
        QCOMPARE(anchor.value("bubbleRect").toRectF(),
                 file->mapRectToScene(QRectF(0, 0, file->width(), file->height())));
        QCOMPARE(anchor.value("isSelf").toBool(), false);
        QVERIFY(!anchor.contains("tapPosition"));
        // The menu that opened is dismissed before the next press.
        QTRY_VERIFY(findItem(window->contentItem(), QStringLiteral("menuLayer")));
        QTest::keyClick(window, Qt::Key_Escape);
        QTRY_VERIFY(!findItem(window->contentItem(), QStringLiteral("menuLayer")));

        // A long press on the user's own text: its place and the pointer's.
        QQuickItem* textBubble = findItem(m_page, QStringLiteral("textBubble"));
        const QPoint pressed = centreOf(textBubble);
        // Press and release are separate: the request has to come while the button is still down,
        // so the test waits for it before it lets go.
        QTest::mousePress(window, Qt::LeftButton, {}, pressed);
        QTRY_COMPARE_WITH_TIMEOUT(asked.size(), 2, 5000);
        QTest::mouseRelease(window, Qt::LeftButton, {}, pressed);
        QCOMPARE(asked.at(1).at(0).toString(), QStringLiteral("t"));
        anchor = asked.at(1).at(1).toMap();
        QCOMPARE(anchor.value("isSelf").toBool(), true);
        QCOMPARE(anchor.value("tapPosition").toPointF(), QPointF(pressed));
        // A long press is no tap: the detail time stays hidden.
        QVERIFY(!rows()
                     ->data(rows()->index(rows()->rowOfMessage("t")), ChatRowModel::ShowTimeRole)
                     .toBool());
    }

    // An upload that has not gone is a row of its own. The chat has no messages, yet the body must
    // change from the empty text to the list, or the failed file and its retry would be out of
    // sight.
    void anEmptyChatShowsItsFailedUpload()
    {
        open(kWangChat);
        QCOMPARE(state()->body(), ChatPageState::Body::Empty);
        QCOMPARE(state()->bodyText(), QStringLiteral("Сообщений пока нет. Поздоровайтесь."));
        QTemporaryDir dir;
        QFile file(dir.filePath(QStringLiteral("notes.txt")));
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("notes") == 5);
        // Closed so that the bytes have reached the disk before the page reads the file by its
        // path.
        file.close();
        // The backend is gone: the upload fails and stays with its retry.
        m_app->server.reset();
        state()->sendFile(file.fileName(), QStringLiteral("notes.txt"));
        QTRY_VERIFY_WITH_TIMEOUT(
            rows()->rowCount() == 1 &&
                rows()->data(rows()->index(0), ChatRowModel::UploadFailedRole).toBool(),
            kWait);
        QCOMPARE(rows()->kindAt(0), Kind::PendingFile);
        QCOMPARE(state()->body(), ChatPageState::Body::List);
        QTRY_VERIFY(findItem(m_page, QStringLiteral("uploadRetryButton")) &&
                    findItem(m_page, QStringLiteral("uploadRetryButton"))->isVisible());
        QVERIFY(!findItem(m_page, QStringLiteral("bodyState"))->isVisible());
    }

    // The title starts as the name the target brought along and changes when a profile or a group
    // name becomes known, in the state and in the header alike.
    void titleFollowsProfilesAndGroupNames()
    {
        open(kWangChat, {}, false);
        QCOMPARE(state()->title(), QStringLiteral("Wang"));
        QVERIFY(!findItem(m_page, QStringLiteral("workGroupLine"))->isVisible());
        ConversationPeerProfilesNotifier& profiles =
            container().read(conversationPeerProfilesProvider);
        // The spaces around the name must not reach the title.
        profiles.applyFriendProfile(kWangId, QStringLiteral(" 王小明 "), std::nullopt,
                                    std::nullopt);
        QTRY_COMPARE(state()->title(), QStringLiteral("王小明"));
        QCOMPARE(findItem(m_page, QStringLiteral("chatTitle"))->property("text").toString(),
                 QStringLiteral("王小明"));

        // Runs the fixture's own teardown and setup by hand, so that the group part starts from a
        // fresh app within one test function. References taken before this point are invalid after
        // it.
        cleanup();
        init();
        open(kTeamChat, {}, false);
        QCOMPARE(state()->title(), QStringLiteral("Team"));
        container()
            .read(conversationDisplayNamesProvider)
            .updateGroupTitle(kGroupId, QStringLiteral("Языковой обмен 🌏"));
        QTRY_COMPARE(state()->title(), QStringLiteral("Языковой обмен 🌏"));
        QVERIFY(findItem(m_page, QStringLiteral("workGroupLine"))->isVisible());
        // A title longer than the line under it, with room in the header, is shown whole.
        QTRY_VERIFY(!findItem(m_page, QStringLiteral("chatTitle"))->property("truncated").toBool());
    }

    // The mute mark has two sources. Before the conversation is in the list the service is asked
    // for the setting; once the entry exists, its receive option decides, and later changes of the
    // entry move the mark.
    void muteFollowsTheConversationList()
    {
        open(kWangChat, {}, false);
        // Not in the list yet: the IM service is asked once.
        QTRY_COMPARE_WITH_TIMEOUT(m_sdk->callCount(QStringLiteral("fetchC2cReceiveOptions")), 1,
                                  kWait);
        QVERIFY(!state()->muted());
        im::ConversationRecord entry;
        entry.conversationID = kWangChat.conversationId();
        entry.type = im::ConversationType::C2c;
        entry.userID = kWangId;
        // Of the two values used here, 2 must read as muted and 0, set further down, as not muted.
        entry.recvOpt = 2;
        entry.activeTime = now();
        m_sdk->raiseNewConversations({entry});
        QTRY_VERIFY_WITH_TIMEOUT(state()->muted(), kWait);
        QTRY_VERIFY(findItem(m_page, QStringLiteral("muteMark"))->isVisible());
        entry.recvOpt = 0;
        m_sdk->raiseConversationsChanged({entry});
        QTRY_VERIFY_WITH_TIMEOUT(!state()->muted(), kWait);
        QVERIFY(!findItem(m_page, QStringLiteral("muteMark"))->isVisible());
    }

    void everySendFailureShowsItsToast()
    {
        open(kWangChat);
        // The last argument covers two calls, one for each attempt of the loop.
        m_sdk->failCall(QStringLiteral("postMessage"), 20007, QStringLiteral("blocked"), 2);
        QPointer<QQuickItem> first;
        for (int attempt = 0; attempt < 2; ++attempt) {
            // The sequence number is what sets two equal failures apart. The page has to react to
            // its step, since the rest of the failure is the same both times.
            const int seq = chat(kWangChat).state().sendFailureSeq;
            state()->sendText(QStringLiteral("hello ") + QString::number(attempt));
            QTRY_COMPARE_WITH_TIMEOUT(chat(kWangChat).state().sendFailureSeq, seq + 1, kWait);
            // The second toast must be a new item: its text may be the same as the first one's, so
            // the text alone would prove nothing.
            QTRY_VERIFY(AppToast::instance().currentView() &&
                        AppToast::instance().currentView() != first.data());
            QVERIFY(!currentToastText().isEmpty());
            first = AppToast::instance().currentView();
        }
        // The failed text keeps its retry mark.
        QTRY_VERIFY(findItem(m_page, QStringLiteral("retryMark")) &&
                    findItem(m_page, QStringLiteral("retryMark"))->isVisible());
    }

    void locatesAMessageThreePagesBack()
    {
        QList<im::MessageRecord> history;
        for (int i = 0; i < 80; ++i) {
            // From m0, the oldest, to m79. Pages hold 20, so the chat opens with m79 to m60 and
            // m10 comes with the third older page.
            history.append(text(QStringLiteral("m%1").arg(i), now() - 1000 + i, i % 3 == 0));
        }
        m_sdk->seedMessages(history);
        open(kWangChat, QStringLiteral("m10"));
        QTRY_COMPARE_WITH_TIMEOUT(chat(kWangChat).state().highlightMessageId,
                                  std::optional(QStringLiteral("m10")), kWait);
        // From m79 back to m10 there are 70 messages, so fewer than that could not include the one
        // asked for.
        QVERIFY(chat(kWangChat).state().messages.size() >= 70);
        const int row = rows()->rowOfMessage(QStringLiteral("m10"));
        QVERIFY(row >= 0);
        QVERIFY(rows()->data(rows()->index(row), ChatRowModel::HighlightedRole).toBool());
        // Brought into the middle of the view, then the highlight goes 2 s later.
        QTRY_VERIFY_WITH_TIMEOUT(isShown(QStringLiteral("m10")), kWait);
        QTRY_VERIFY_WITH_TIMEOUT(!chat(kWangChat).state().highlightMessageId, 6000);
    }

    // Follows new messages in both positions of the list. While the user reads far up they are
    // counted and kept out of the rows, so that nothing moves under the reader; at the newest end
    // they become rows at once.
    void waitingMessagesShowBehindTheBannerUntilTapped()
    {
        QList<im::MessageRecord> history;
        for (int i = 0; i < 60; ++i) {
            history.append(text(QStringLiteral("m%1").arg(i), now() - 1000 + i));
        }
        m_sdk->seedMessages(history);
        open(kWangChat);
        QTRY_COMPARE_WITH_TIMEOUT(rows()->rowCount(), ChatNotifier::kPageSize, kWait);
        container().read(activeChatProvider).setActive(kWangChat);
        // Reading older messages: new ones wait behind the banner.
        while (chat(kWangChat).state().messages.size() < 60) {
            scrollToTop();
            QTest::qWait(50);
        }
        QTRY_COMPARE_WITH_TIMEOUT(rows()->rowCount(), 60, kWait);
        scrollToTop();
        QVERIFY(offsetFromNewest() > 1000);
        // The spies start after the history is complete, so they see the arrival of new messages
        // and not the loading.
        QSignalSpy inserted(rows(), &QAbstractItemModel::rowsInserted);
        QSignalSpy resets(rows(), &QAbstractItemModel::modelReset);
        m_sdk->raiseNewMessage(text(QStringLiteral("new1"), now() + 1));
        m_sdk->raiseNewMessage(text(QStringLiteral("new2"), now() + 2));
        QTRY_COMPARE_WITH_TIMEOUT(state()->newMessageCount(), 2, kWait);
        QCOMPARE(state()->newMessagesText(), QStringLiteral("2 новых сообщений"));
        QTRY_VERIFY(findItem(m_page, QStringLiteral("newMessagesBanner"))->isVisible());
        // Nothing went in at the bottom (the top may show the row of an older page loading).
        for (const QList<QVariant>& insert : inserted) {
            // The signal's second argument is the first inserted row; 0 would be the newest end,
            // where the waiting messages must not appear yet.
            QVERIFY(insert.at(1).toInt() > 0);
        }
        clickItem(findItem(m_page, QStringLiteral("newMessagesBanner")));
        // The 60 rows of the history and the two that waited.
        QTRY_COMPARE(rows()->rowCount(), 62);
        QCOMPARE(rows()->messageKeyAt(0), QStringLiteral("new2"));
        QTRY_VERIFY_WITH_TIMEOUT(offsetFromNewest() <= 120, kWait);
        QVERIFY(!findItem(m_page, QStringLiteral("newMessagesBanner"))->isVisible());
        // At the bottom, the next message shows at once, as one inserted row.
        inserted.clear();
        m_sdk->raiseNewMessage(text(QStringLiteral("new3"), now() + 3));
        QTRY_COMPARE_WITH_TIMEOUT(rows()->rowCount(), 63, kWait);
        QCOMPARE(inserted.size(), 1);
        QCOMPARE(inserted.first().at(1).toInt(), 0);
        QCOMPARE(inserted.first().at(2).toInt(), 0);
        QCOMPARE(state()->newMessageCount(), 0);
        // A reset would make the view rebuild its delegates and lose its place, so changes have to
        // arrive as inserted rows.
        QCOMPARE(resets.size(), 0);
    }

    void scrollingToTheTopLoadsTheOlderPageOnce()
    {
        QList<im::MessageRecord> history;
        for (int i = 0; i < 50; ++i) {
            history.append(text(QStringLiteral("m%1").arg(i), now() - 1000 + i));
        }
        m_sdk->seedMessages(history);
        open(kWangChat);
        QTRY_COMPARE_WITH_TIMEOUT(rows()->rowCount(), ChatNotifier::kPageSize, kWait);
        // Opening the chat has already loaded history, so the test counts from here.
        const int loads = m_sdk->callCount(QStringLiteral("loadHistory"));
        QSignalSpy inserted(rows(), &QAbstractItemModel::rowsInserted);
        QSignalSpy resets(rows(), &QAbstractItemModel::modelReset);
        // Five reports of the top with no event processing in between, as a fast scroll gives
        // them. They must lead to one request and not five.
        for (int i = 0; i < 5; ++i) {
            scrollToTop();
        }
        // The first page is m49 to m30 and the older one m29 to m10, so m10 in the last row also
        // shows that the loading row has gone.
        QTRY_COMPARE_WITH_TIMEOUT(rows()->messageKeyAt(rows()->rowCount() - 1),
                                  QStringLiteral("m10"), kWait);
        QCOMPARE(m_sdk->callCount(QStringLiteral("loadHistory")), loads + 1);
        // The older page went in at the top, the loading row aside.
        bool olderAtTop = false;
        for (const QList<QVariant>& insert : inserted) {
            // Last row minus first row plus one is the size of the insertion. The page brings 20
            // at once, which sets it apart from the single row that shows the loading.
            olderAtTop |= insert.at(2).toInt() - insert.at(1).toInt() + 1 == 20;
        }
        QVERIFY(olderAtTop);
        QCOMPARE(resets.size(), 0);
    }

    // Checks the list of pictures first and then the open gallery. The pages run from newest to
    // oldest: c, b, the copy of "a", "a"; the PDF is left out.
    void theGalleryPagesThroughEveryImageFromTheOneTapped()
    {
        const qint64 t = now() - 100;
        m_sdk->seedMessages({
            custom("a", t + 1, fileData("f-a", "a.png", "image/png")),
            custom("doc", t + 2, fileData("f-d", "notes.pdf", "application/pdf")),
            // The forwarded copy of "a" shares its file id.
            custom("a-copy", t + 3, fileData("f-a", "a.png", "image/png")),
            // An image by its name only.
            custom("b", t + 4, fileData("f-b", "b.JPG", "")),
            custom("c", t + 5, fileData("f-c", "c.webp", "image/webp")),
        });
        open(kWangChat);
        QTRY_COMPARE_WITH_TIMEOUT(rows()->rowCount(), 5, kWait);
        const QVariantMap gallery = state()->galleryFor(rows()->rowOfMessage(QStringLiteral("a")));
        const QVariantList images = gallery.value(QStringLiteral("images")).toList();
        QStringList files;
        for (const QVariant& image : images) {
            files.append(image.toMap().value(QStringLiteral("fileName")).toString());
        }
        // Two entries with one file id are both kept, since each is a message of its own.
        QCOMPARE(files, (QStringList{"c.webp", "b.JPG", "a.png", "a.png"}));
        // The tapped message, not the first page with its file id.
        QCOMPARE(gallery.value(QStringLiteral("initialIndex")).toInt(), 3);
        QCOMPARE(state()
                     ->galleryFor(rows()->rowOfMessage(QStringLiteral("a-copy")))
                     .value(QStringLiteral("initialIndex"))
                     .toInt(),
                 2);

        // "b" is the second of the four, so the counter starts at 2 / 4.
        state()->openFile(rows()->rowOfMessage(QStringLiteral("b")));
        QQuickItem* counter = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            (counter = findItem(m_host->window().contentItem(), QStringLiteral("galleryCounter"))),
            kWait);
        // The arrow keys go to whatever has the focus, so the gallery must have taken it before
        // the first one is sent.
        QTRY_VERIFY(m_host->window().activeFocusItem() &&
                    m_host->window().activeFocusItem()->objectName() == u"galleryKeys");
        QCOMPARE(counter->property("text").toString(), QStringLiteral("2 / 4"));
        QTest::keyClick(&m_host->window(), Qt::Key_Left);
        QTRY_COMPARE(counter->property("text").toString(), QStringLiteral("1 / 4"));
        // Nothing before the first image.
        QTest::keyClick(&m_host->window(), Qt::Key_Left);
        // Five presses where three are enough to get from 1 to 4; the two extra ones must stop at
        // the end and not wrap round.
        for (int i = 0; i < 5; ++i) {
            QTest::keyClick(&m_host->window(), Qt::Key_Right);
        }
        // Nothing after the last.
        QTRY_COMPARE(counter->property("text").toString(), QStringLiteral("4 / 4"));
        QTest::keyClick(&m_host->window(), Qt::Key_Escape);
        QTRY_VERIFY(!findItem(m_host->window().contentItem(), QStringLiteral("galleryCounter")) ||
                    !findItem(m_host->window().contentItem(), QStringLiteral("galleryCounter"))
                         ->isVisible());
    }

    void aFailedDownloadToastsEveryTime()
    {
        m_sdk->seedMessages(
            {custom("doc", now() - 10, fileData("missing", "a.pdf", "application/pdf"))});
        open(kWangChat);
        QTRY_COMPARE_WITH_TIMEOUT(rows()->rowCount(), 1, kWait);
        QPointer<QQuickItem> previous;
        // The text is the same both times, so the second failure is recognised by a new toast
        // item.
        for (int attempt = 0; attempt < 2; ++attempt) {
            state()->openFile(0);
            QTRY_VERIFY_WITH_TIMEOUT(AppToast::instance().currentView() &&
                                         AppToast::instance().currentView() != previous.data(),
                                     kWait);
            QCOMPARE(currentToastText(), QStringLiteral("Ошибка загрузки. Попробуйте снова."));
            previous = AppToast::instance().currentView();
        }
    }

    // Rows of many heights are built while the user scrolls up: every step of the wheel, the
    // touchpad, the keys and the scroll bar moves the list by what was asked, and none is pulled
    // back when the new rows change the list's height.
    void theWheelKeysAndScrollBarMoveTheListByWhatWasAsked()
    {
        m_sdk->seedMessages(unevenHistory(200));
        open(kWangChat);
        // The wheel is tried only once the chat rests at its newest end, so there are about two
        // hundred uneven rows above that have not been built.
        QTRY_VERIFY_WITH_TIMEOUT(isShown(QStringLiteral("m199")), kWait);

        const QList<qreal> notches = stepsSeen(30, [this] { wheel(QPoint(0, 120)); });
        for (qreal moved : notches) {
            // One notch of 120 is expected to move the list by 72 pixels. The margin of 2 allows
            // for rounding; on a failure the whole series is printed.
            QVERIFY2(qAbs(moved - 72) <= 2, qPrintable(described(notches)));
        }
        // With pixels present they set the distance: 25 is expected here, whatever the angle of
        // 100 would have given.
        const QList<qreal> touchpad =
            stepsSeen(10, [this] { wheel(QPoint(0, 100), QPoint(0, 25)); });
        for (qreal moved : touchpad) {
            QVERIFY2(qAbs(moved - 25) <= 2, qPrintable(described(touchpad)));
        }
        const QList<qreal> back = stepsSeen(5, [this] { wheel(QPoint(0, -120)); });
        for (qreal moved : back) {
            // Toward newer messages the rows move up, so the measured value is negative and the
            // sum has to be near zero.
            QVERIFY2(qAbs(moved + 72) <= 2, qPrintable(described(back)));
        }

        // Page Up and Page Down, once a tap on the space beside a received message took the
        // keyboard focus for the message area.
        QQuickWindow* window = m_page->window();
        QString peerRow;
        // One message in four is the user's own. If the lowest whole row is one of those, a notch
        // brings another row there.
        for (int tries = 0; tries < 3 && peerRow.isEmpty(); ++tries) {
            const QString key = lowestWholeRow();
            if (!delegateOf(key)->property("isSelf").toBool()) {
                peerRow = key;
            } else {
                wheel(QPoint(0, 120));
                QTest::qWait(40);
            }
        }
        QVERIFY(!peerRow.isEmpty());
        QQuickItem* row = delegateOf(peerRow);
        QTest::mouseClick(window, Qt::LeftButton, {},
                          row->mapToScene(QPointF(row->width() - 20, row->height() / 2)).toPoint());
        // A page is the list's height less 40 pixels, so that a little of the previous page stays
        // in sight.
        const qreal page = list()->height() - 40;
        const QList<qreal> pages =
            stepsSeen(2, [window] { QTest::keyClick(window, Qt::Key_PageUp); });
        for (qreal moved : pages) {
            QVERIFY2(qAbs(moved - page) <= 2, qPrintable(described(pages)));
        }
        const QList<qreal> pagesBack =
            stepsSeen(1, [window] { QTest::keyClick(window, Qt::Key_PageDown); });
        QVERIFY2(qAbs(pagesBack.first() + page) <= 2, qPrintable(described(pagesBack)));

        // A short drag of the scroll bar's handle toward the top: the list follows the handle and
        // stays there while the rows it reached are built.
        QQuickItem* bar = findItem(list(), QStringLiteral("messageScrollBar"));
        QVERIFY(bar);
        const qreal position = bar->property("position").toReal();
        const qreal size = bar->property("size").toReal();
        // The bar's position and size are fractions of its height. With position 0.9, size 0.06
        // and a height of 500 the middle of the handle lies at 0.93 * 500 = 465.
        const QPoint grip =
            bar->mapToScene(QPointF(bar->width() / 2, (position + size / 2) * bar->height()))
                .toPoint();
        const QString key = lowestWholeRow();
        const qreal before = topOf(key);
        QTest::mousePress(window, Qt::LeftButton, {}, grip);
        // Small moves with events processed between them, as a hand would drag; a single jump
        // would not show the list following the handle.
        for (int dy = 2; dy <= 12; dy += 2) {
            QTest::mouseMove(window, grip - QPoint(0, dy));
            QTest::qWait(20);
        }
        QTest::mouseRelease(window, Qt::LeftButton, {}, grip - QPoint(0, 12));
        QTest::qWait(40);
        const qreal dragged = topOf(key) - before;
        // The handle moved 12 pixels, and in a history this long the content must travel clearly
        // further than that.
        QVERIFY2(dragged > 20, qPrintable(QString::number(dragged)));
        // Time for the rows that were reached to be built and measured. Their real heights differ
        // from the estimate, and the correction must not shift what the user sees.
        QTest::qWait(400);
        QVERIFY2(qAbs(topOf(key) - before - dragged) <= 1,
                 qPrintable(QString::number(topOf(key) - before) + u" after " +
                            QString::number(dragged)));
    }

    // The chat opens with its newest message whole above the composer, below the translation
    // controls, and keeps it so when the pinned banner comes and when the chat is opened again
    // with the banner there from the start.
    void theNewestMessageStaysWholeAboveTheComposer()
    {
        m_sdk->seedMessages(unevenHistory(40));
        open(kWangChat);
        QTRY_VERIFY_WITH_TIMEOUT(isShown(QStringLiteral("m39")), kWait);
        ChatNotifier& holder = chat(kWangChat);
        QQuickItem* banner = findItem(m_page, QStringLiteral("pinnedBanner"));
        waitForTask(holder.pinMessage(QStringLiteral("m2"), QStringLiteral("Wang"),
                                      QStringLiteral("text m2")));
        // A visible banner may still have no height; the list is not pushed until it has one.
        QTRY_VERIFY(banner->isVisible() && banner->height() > 0);
        QTRY_VERIFY_WITH_TIMEOUT(isShown(QStringLiteral("m39")), kWait);

        // The translation controls stand over no message.
        const QQuickItem* bar = findItem(m_page, QStringLiteral("chatTranslationBar"));
        const qreal barBottom = bar->mapToScene(QPointF(0, bar->height())).y();
        // Both edges are compared in scene coordinates, as the bar and the list have different
        // parents.
        QVERIFY(list()->mapToScene(QPointF(0, 0)).y() >= barBottom);

        m_loader->setProperty("active", false);
        // The loader deletes its item later, not within the call. Waiting for the guarded pointer
        // makes sure that the old page is gone before a new one is built.
        QTRY_VERIFY(!m_page);
        m_loader->setProperty("active", true);
        m_page = m_loader->property("item").value<QQuickItem*>();
        QVERIFY(m_page);
        // The pin is kept by the chat's holder, so the new page has the banner from its start and
        // the list must take account of it while it is first laid out.
        QTRY_VERIFY_WITH_TIMEOUT(findItem(m_page, QStringLiteral("pinnedBanner"))->isVisible(),
                                 kWait);
        QTRY_VERIFY_WITH_TIMEOUT(isShown(QStringLiteral("m39")), kWait);
        // The row is checked a second time after a pause, because a late change of layout could
        // still push it under the composer.
        QTest::qWait(200);
        QVERIFY(isShown(QStringLiteral("m39")));
    }

    // A page that goes within the highlight's time takes the highlight with it: the chat opens
    // again at its newest end, not at the message jumped to.
    void reopeningAfterAJumpOpensAtTheNewestEnd()
    {
        m_sdk->seedMessages(unevenHistory(40));
        open(kWangChat);
        QTRY_VERIFY_WITH_TIMEOUT(isShown(QStringLiteral("m39")), kWait);
        ChatNotifier& holder = chat(kWangChat);
        waitForTask(holder.pinMessage(QStringLiteral("m25"), QStringLiteral("Wang"),
                                      QStringLiteral("text m25")));
        QQuickItem* banner = findItem(m_page, QStringLiteral("pinnedBanner"));
        QTRY_VERIFY(banner->isVisible());
        clickItem(findItem(banner, "pinnedText"));
        QTRY_VERIFY_WITH_TIMEOUT(isShown(QStringLiteral("m25")), kWait);
        // Shows that the jump really left the newest end; without this, finding m39 after
        // reopening would prove nothing.
        QVERIFY(!isShown(QStringLiteral("m39")));

        // Done while m25 is still highlighted, inside the two seconds for which a highlight lasts.
        m_loader->setProperty("active", false);
        QTRY_VERIFY(!m_page);
        m_loader->setProperty("active", true);
        m_page = m_loader->property("item").value<QQuickItem*>();
        QTRY_VERIFY_WITH_TIMEOUT(isShown(QStringLiteral("m39")), kWait);
        // A jump that was carried over could move the list some time after it opened, so the place
        // is checked again.
        QTest::qWait(700);
        QVERIFY(isShown(QStringLiteral("m39")));
        QVERIFY(!holder.state().highlightMessageId);
        QVERIFY(
            !rows()
                 ->data(rows()->index(rows()->rowOfMessage("m25")), ChatRowModel::HighlightedRole)
                 .toBool());
    }

    // The settings sheet keeps its clicks: a choice opens its picker and nothing of the chat
    // under the sheet, and a click on the sheet's empty space reaches nothing either.
    void theSettingsSheetKeepsItsClicks()
    {
        QList<im::MessageRecord> images;
        // Enough pictures to fill the list, so that some of them lie under the sheet wherever its
        // parts come to stand.
        for (int i = 0; i < 12; ++i) {
            images.append(custom(QStringLiteral("i%1").arg(i), now() - 100 + i,
                                 fileData(QStringLiteral("f%1").arg(i), QStringLiteral("p.png"),
                                          QStringLiteral("image/png"))));
        }
        m_sdk->seedMessages(images);
        open(kWangChat);
        QTRY_VERIFY_WITH_TIMEOUT(isShown(QStringLiteral("i11")), kWait);
        clickItem(findItem(m_page, QStringLiteral("translationFab")));
        QQuickItem* windowRoot = m_host->window().contentItem();
        QQuickItem* field = nullptr;
        QTRY_VERIFY((field = findItem(windowRoot, QStringLiteral("targetLanguageField"))));
        QQuickItem* sheetTitle = findItem(windowRoot, QStringLiteral("translationSettingsTitle"));
        // Until the sheet has come up.
        QTest::qWait(400);

        // A point of the field and of the title with an image of the chat under it.
        const auto overAnImage = [&](QQuickItem* item) -> std::optional<QPoint> {
            for (QQuickItem* image : findItems(m_page, QStringLiteral("imageBubble"))) {
                const QRectF box =
                    image->mapRectToScene(QRectF(0, 0, image->width(), image->height()));
                const QRectF target =
                    item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
                // The centre of the overlap belongs to both items, so a click there would reach
                // the picture if the sheet let it through. No overlap with a picture gives no
                // point, and the test then stops at its check.
                const QRectF both = box.intersected(target);
                if (!both.isEmpty()) {
                    return both.center().toPoint();
                }
            }
            return std::nullopt;
        };
        const std::optional<QPoint> onField = overAnImage(field);
        const std::optional<QPoint> onTitle = overAnImage(sheetTitle);
        QVERIFY(onField && onTitle);
        QSignalSpy menus(state(), &ChatPageState::messageMenuRequested);
        QTest::mouseClick(&m_host->window(), Qt::LeftButton, {}, *onTitle);
        // A gallery opens with a delay, so its absence means something only after a pause.
        QTest::qWait(300);
        QVERIFY(!findItem(windowRoot, QStringLiteral("galleryCounter")));
        QVERIFY(findItem(windowRoot, QStringLiteral("translationSettingsDone")));

        QTest::mouseClick(&m_host->window(), Qt::LeftButton, {}, *onField);
        // The picker's option shows that the click did reach the field. Together with the checks
        // below, it reached the field and nothing else.
        QTRY_VERIFY(findItem(windowRoot, QStringLiteral("option_en")));
        QTest::qWait(300);
        QVERIFY(!findItem(windowRoot, QStringLiteral("galleryCounter")));
        QCOMPARE(menus.size(), 0);
    }

    // A jump asks the view to show the message, and highlights it for two seconds. A second jump
    // has to renew both, and the timer of the first must not end the highlight of the second.
    void jumpsBringTheirMessageBackAndClearOnlyTheirOwnHighlight()
    {
        QList<im::MessageRecord> history;
        for (int i = 0; i < 20; ++i) {
            history.append(text(QStringLiteral("m%1").arg(i), now() - 1000 + i));
        }
        m_sdk->seedMessages(history);
        open(kWangChat);
        QTRY_COMPARE_WITH_TIMEOUT(rows()->rowCount(), 20, kWait);
        QSignalSpy brought(state(), &ChatPageState::bringIntoViewRequested);
        ChatNotifier& holder = chat(kWangChat);
        QVERIFY(waitForTask(holder.jumpToMessage(QStringLiteral("m1"))));
        QCOMPARE(brought.size(), 1);
        // The same message again, while it is still highlighted: brought into view again.
        QVERIFY(waitForTask(holder.jumpToMessage(QStringLiteral("m1"))));
        QCOMPARE(brought.size(), 2);
        // With the 1500 ms further down this makes 2700 ms since the last jump to m1, more than
        // the two seconds of its highlight, but 1500 ms since the jump to m5, which is less.
        QTest::qWait(1200);
        QVERIFY(waitForTask(holder.jumpToMessage(QStringLiteral("m5"))));
        // m1's timer would have fired by now; it does not clear m5.
        QTest::qWait(1500);
        QCOMPARE(holder.state().highlightMessageId, std::optional(QStringLiteral("m5")));
        QTRY_VERIFY_WITH_TIMEOUT(!holder.state().highlightMessageId, 5000);
    }

    void aMessageThatCannotBeFoundSaysSoOnce()
    {
        m_sdk->seedMessages({text(QStringLiteral("only"), now() - 10)});
        open(kWangChat, QStringLiteral("nowhere"));
        QTRY_COMPARE_WITH_TIMEOUT(
            currentToastText(),
            QStringLiteral("Сообщение не найдено. Возможно, оно ещё не загружено."), kWait);
        QPointer<QQuickItem> toast = AppToast::instance().currentView();
        QTest::qWait(500);
        // The same item is still current: a second message would have replaced it with a new one.
        QCOMPARE(AppToast::instance().currentView(), toast.data());
    }

    // The page registers itself as the active chat when it opens and must take that back when it
    // goes.
    void leavingClearsTheActiveChatAndMarksItRead()
    {
        m_sdk->seedMessages({text(QStringLiteral("one"), now() - 10)});
        open(kWangChat);
        QTRY_COMPARE_WITH_TIMEOUT(container().read(activeChatProvider).state(),
                                  std::optional(kWangChat), kWait);
        // Opening the chat may have cleared the unread count already, so the number of calls
        // before leaving is the baseline.
        const int marks = m_sdk->callCount(QStringLiteral("clearUnreadCount"));
        m_loader->setProperty("active", false);
        QTRY_VERIFY(!m_page);
        // Checked without a wait: once the page has gone the chat must no longer count as being
        // read.
        QVERIFY(!container().read(activeChatProvider).state());
        QTRY_VERIFY_WITH_TIMEOUT(m_sdk->callCount(QStringLiteral("clearUnreadCount")) > marks,
                                 kWait);
    }

    // A sender's avatar opens the contacts area's profile page in the pane, for that sender.
    void aSendersAvatarOpensTheirProfile()
    {
        m_sdk->seedMessages({text("a", now() - 10)});
        open(kWangChat);
        QTRY_VERIFY_WITH_TIMEOUT(delegateOf(QStringLiteral("a")), kWait);
        QVERIFY(state()->property("profilePageAvailable").toBool());
        DesktopDetailPaneNotifier& pane = container().read(desktopDetailPaneProvider);
        // The pane may hold pages already, so the depth is compared with the one before the call.
        const int depth = pane.depth();
        state()->openSenderProfile(rows()->rowOfMessage(QStringLiteral("a")));
        QCOMPARE(pane.depth(), depth + 1);
        const RoutePage& profile = pane.pages().constLast();
        QCOMPARE(profile.source.fileName(), QStringLiteral("UserProfilePage.qml"));
        const auto args = profile.properties.value(QStringLiteral("args")).value<UserProfileArgs>();
        QCOMPARE(args.userId, kWangId);
        QCOMPARE(args.displayName, QStringLiteral("Wang"));
    }

    void aReplyQuotesTheMessagePreviewUnderTheSharedConversationId()
    {
        im::MessageRecord unsent = text("local", now() - 5, true);
        // A message without the service's id, known by its local id alone. It has a row and a key,
        // but nothing that the partner's side could find it by.
        unsent.msgID.clear();
        unsent.id = QStringLiteral("local");
        m_sdk->seedMessages({text("w1", now() - 30), text("a1", now() - 20, true), unsent});
        open(kWangChat);
        QTRY_COMPARE_WITH_TIMEOUT(rows()->rowCount(), 3, kWait);
        QSignalSpy changed(state(), &ChatPageState::replyDraftChanged);

        // Both sides of a one-to-one chat name it alike: the two ids sorted.
        QVERIFY(state()->beginReply(QStringLiteral("w1")));
        const QVariantMap draft = state()->replyDraftValue();
        QCOMPARE(draft.value("messageId").toString(), QStringLiteral("w1"));
        // The ids in sorted order, here "c2c:u1000001:u1000002", so the partner's quote of the
        // same message carries the same string.
        QCOMPARE(draft.value("conversationId").toString(),
                 QStringLiteral("c2c:") + kWangId + QLatin1Char(':') + kAnnaId);
        QCOMPARE(draft.value("senderName").toString(), QStringLiteral("Wang"));
        QCOMPARE(draft.value("preview").toString(), QStringLiteral("text w1"));
        QCOMPARE(state()->replyToMessageKey(), QStringLiteral("w1"));

        // The user's own message is quoted under their display name.
        QVERIFY(state()->beginReply(QStringLiteral("a1")));
        QCOMPARE(state()->replyDraft()->senderName,
                 container().read(authProvider).state().user()->displayName);

        // A message the service has not acknowledged cannot be quoted; the draft stays.
        QVERIFY(!state()->beginReply(QStringLiteral("local")));
        QVERIFY(!state()->beginReply(QStringLiteral("missing")));
        QCOMPARE(state()->replyToMessageKey(), QStringLiteral("a1"));

        state()->cancelReply();
        QVERIFY(state()->replyDraftValue().isEmpty());
        QVERIFY(state()->replyToMessageKey().isEmpty());
        // Two accepted replies and the cancel. The two refused ones must not announce a change.
        QCOMPARE(changed.size(), 3);
    }

    // A received translation shows in its bubble as it streams, a piece at a time, and ends as
    // the kept translation without "Translating…".
    void anIncomingTranslationGrowsInItsBubbleAndEnds()
    {
        open(kWangChat);
        ChatNotifier& holder = chat(kWangChat);
        // Expanded, so that the text shows; the language stays, so nothing goes to the backend.
        waitForTask(holder.applyTranslationSettings(true, true, true, QStringLiteral("ru")));
        // Scripted before the message comes in, because its translation starts on arrival. Four
        // pieces, 250 ms apart, leave each stage on screen long enough to be seen.
        dev("POST", "/__dev/translation/scripts",
            {{"session_id", kWangChat.conversationId()},
             {"deltas", QJsonArray{"Как ", "у ", "тебя ", "дела?"}},
             {"pause_ms", 250}});
        im::MessageRecord incoming = base(QStringLiteral("in1"), now(), false, kWangChat);
        incoming.setElement(im::TextElem{QStringLiteral("你最近怎么样？")});
        m_sdk->raiseNewMessage(incoming);
        QTRY_VERIFY_WITH_TIMEOUT(delegateOf(QStringLiteral("in1")), kWait);

        QStringList seen;
        (void)QTest::qWaitFor(
            [&] {
                const QString shown = shownText(delegateOf("in1"), "translatedText");
                // Stores a text when it differs from the last one stored, so polling faster than
                // the pieces arrive adds no duplicates. The result of the wait is dropped because
                // the comparison after it reports the failure better.
                if (!shown.isEmpty() && (seen.isEmpty() || seen.constLast() != shown)) {
                    seen.append(shown);
                }
                return holder.state().translations.value("in1").status ==
                       MessageTranslationStatus::done;
            },
            kWait);
        QCOMPARE(holder.state().translations.value("in1").status, MessageTranslationStatus::done);
        // Pieces in order, each the one before and more.
        QVERIFY2(seen.size() >= 3, qPrintable(seen.join(u'|')));
        // The growing text should read "Как ", "Как у " and so on. The last entry is left out of
        // the comparison: it may be the kept translation, which need not begin with the streamed
        // pieces. With five entries, 1 to 3 are compared with the one before.
        for (qsizetype i = 1; i + 1 < seen.size(); ++i) {
            QVERIFY2(seen.at(i).startsWith(seen.at(i - 1)), qPrintable(seen.join(u'|')));
        }
        QTRY_VERIFY(!shownText(delegateOf("in1"), "translatedText").isEmpty());
        QCOMPARE(shownText(delegateOf("in1"), "translationActionText"), QString());
        QCOMPARE(shownText(delegateOf("in1"), "translatedText"),
                 holder.state().translations.value("in1").translatedText.value_or(QString()));
    }

    // The translation button stands over the messages: a tap on it is not also a tap on the
    // message below it.
    void aTapOnTheTranslationButtonStaysOnIt()
    {
        m_sdk->seedMessages({text("w1", now() - 30)});
        open(kWangChat);
        QTRY_VERIFY_WITH_TIMEOUT(findItem(m_page, QStringLiteral("messageAvatar")), kWait);
        QQuickItem* avatar = findItem(m_page, QStringLiteral("messageAvatar"));
        QQuickItem* bar = findItem(m_page, QStringLiteral("chatTranslationBar"));
        QQuickItem* fab = findItem(bar, QStringLiteral("translationFab"));
        // The button is moved over the avatar, where a scrolled list would bring it.
        const QPointF avatarCentre = avatar->mapToItem(
            bar->parentItem(), QPointF(avatar->width() / 2, avatar->height() / 2));
        // The bar is moved so that the button's centre falls on the avatar's. Both are expressed
        // in the coordinates of the bar's parent, which are the ones its position uses.
        bar->setPosition(avatarCentre - QPointF(fab->width() / 2, fab->height() / 2));
        // Signals declared in QML have no C++ member to point to, so the spies name them by their
        // text.
        QSignalSpy avatarTaps(avatar, SIGNAL(tapped()));
        QSignalSpy fabTaps(fab, SIGNAL(tapped()));
        QSignalSpy sheets(translationSettings(), SIGNAL(sheetRequested()));
        clickItem(fab);
        QCOMPARE(fabTaps.size(), 1);
        QTRY_COMPARE(sheets.size(), 1);
        QCOMPARE(avatarTaps.size(), 0);
    }

    // The button opens one sheet however often it is pressed; "Done" applies the sheet's copy,
    // and while the backend refuses the new language the sheet's flag holds until the apply has
    // ended, then the error shows and the previous settings come back.
    void theSettingsSheetAppliesOnceAndAFailedSaveRollsBack()
    {
        open(kWangChat);
        ChatNotifier& holder = chat(kWangChat);
        QObject* settings = translationSettings();
        QSignalSpy sheets(settings, SIGNAL(sheetRequested()));
        QQuickItem* fab = findItem(m_page, QStringLiteral("translationFab"));
        QCOMPARE(shownText(fab, "translationBadge"), QStringLiteral("РУ"));
        // Three requests in a row, two by the button and one by the state, and one sheet.
        clickItem(fab);
        clickItem(fab);
        state()->openTranslationSettings();
        QCOMPARE(sheets.size(), 1);
        QTRY_VERIFY(findItem(m_host->window().contentItem(), "translationSettingsDone"));
        QCOMPARE(shownText(m_host->window().contentItem(), "translationSettingsTitle"),
                 QStringLiteral("Настройки перевода"));
        QQuickItem* languageField = findItem(m_host->window().contentItem(), "targetLanguageField");
        QCOMPARE(shownText(languageField, "selectorValue"), QStringLiteral("Русский"));

        // The save is refused, but after 600 ms. That gap is where the new language already shows
        // while the apply is still running.
        dev("POST", "/__dev/faults",
            {{"method", "PUT"},
             {"path", "/api/app/v1/conversations/{conversationId}/translation-preference"},
             {"status", 503},
             {"code", "SERVICE_UNAVAILABLE"},
             {"delay_ms", 600},
             {"count", 1}});
        // Sets the sheet's own copy of the settings; the chat's holder must not change before
        // "Done".
        settings->setProperty("targetLanguageCode", QStringLiteral("en"));
        settings->setProperty("comparisonExpanded", true);
        QCOMPARE(shownText(languageField, "selectorValue"), QStringLiteral("English"));
        clickItem(findItem(m_host->window().contentItem(), "translationSettingsDone"));
        // Shown at once, and the sheet is going; its flag stays while the apply runs.
        QCOMPARE(holder.state().targetLanguage, QStringLiteral("en"));
        QTRY_COMPARE(shownText(fab, "translationBadge"), QStringLiteral("EN"));
        QVERIFY(settings->property("sheetOpen").toBool());
        state()->openTranslationSettings();
        QCOMPARE(sheets.size(), 1);

        QTRY_COMPARE_WITH_TIMEOUT(currentToastText(),
                                  QStringLiteral("Запрос не выполнен. Попробуйте позже"), kWait);
        // Both values set in the sheet go back to what they were, not just the language that the
        // backend refused.
        QCOMPARE(holder.state().targetLanguage, QStringLiteral("ru"));
        QVERIFY(!holder.state().comparisonTranslationExpanded);
        QCOMPARE(shownText(fab, "translationBadge"), QStringLiteral("РУ"));
        QVERIFY(!settings->property("sheetOpen").toBool());
        // With the flag released a request opens a sheet again. The count, held at 1 through the
        // apply, goes to 2.
        state()->openTranslationSettings();
        QCOMPARE(sheets.size(), 2);
    }

    // An apply that the backend never answers ends as a failure after its time-out, and the
    // sheet opens again.
    void aSettingsApplyWithoutAnAnswerTimesOut()
    {
        open(kWangChat);
        QObject* settings = translationSettings();
        QSignalSpy sheets(settings, SIGNAL(sheetRequested()));
        QQuickItem* fab = findItem(m_page, QStringLiteral("translationFab"));
        clickItem(fab);
        QTRY_VERIFY(findItem(m_host->window().contentItem(), "translationSettingsDone"));
        QCOMPARE(sheets.size(), 1);
        // The delay of 600000 ms is far beyond the time-out, so as far as this test can see there
        // is no answer.
        dev("POST", "/__dev/faults",
            {{"method", "PUT"},
             {"path", "/api/app/v1/conversations/{conversationId}/translation-preference"},
             {"delay_ms", 600000},
             {"count", 1}});
        settings->setProperty("targetLanguageCode", QStringLiteral("en"));
        clickItem(findItem(m_host->window().contentItem(), "translationSettingsDone"));
        // The sheet closes without waiting for the apply. The button can be clicked again, yet
        // must not open a second sheet until the time-out has passed.
        QTRY_VERIFY(
            !findItem(m_host->window().contentItem(), "translationSettingsDone") ||
            !findItem(m_host->window().contentItem(), "translationSettingsDone")->isVisible());
        clickItem(fab);
        QCOMPARE(sheets.size(), 1);

        // The wait is the time-out itself plus the usual margin; kWait alone might end before the
        // apply does.
        QTRY_COMPARE_WITH_TIMEOUT(currentToastText(),
                                  QStringLiteral("Запрос не выполнен. Попробуйте позже"),
                                  ChatTranslationSettingsState::kApplyTimeout.count() + kWait);
        QVERIFY(!settings->property("sheetOpen").toBool());
        clickItem(fab);
        QTRY_COMPARE(sheets.size(), 2);
    }

    // A settings apply that fails after a newer one was made leaves the newer choice.
    void aFailedApplyLeavesANewerChoice()
    {
        open(kWangChat);
        ChatNotifier& holder = chat(kWangChat);
        dev("POST", "/__dev/faults",
            {{"method", "PUT"},
             {"path", "/api/app/v1/conversations/{conversationId}/translation-preference"},
             {"status", 503},
             {"code", "SERVICE_UNAVAILABLE"},
             {"delay_ms", 600},
             {"count", 1}});
        // Kept in a variable and not awaited, so that it runs while the newer choice is made.
        QCoro::Task<void> refused =
            holder.applyTranslationSettings(true, false, true, QStringLiteral("en"));
        // Gives the first request time to go out and meet the one fault armed above; the newer one
        // then passes.
        QTest::qWait(100);
        waitForTask(holder.applyTranslationSettings(false, true, true, QStringLiteral("zh")));
        bool failed = false;
        // The failure reaches the caller as an exception. It is expected here, and catching it
        // lets the test look at the state that is left.
        try {
            waitForTask(std::move(refused));
        } catch (const std::exception&) {
            failed = true;
        }
        QVERIFY(failed);
        // The rollback belongs to the older choice. Applied now, it would wipe out settings the
        // user has made since, so all three values must be those of the second call.
        QCOMPARE(holder.state().targetLanguage, QStringLiteral("zh"));
        QVERIFY(!holder.state().sessionAutoTranslate);
        QVERIFY(holder.state().comparisonTranslationExpanded);
    }

    // The partner's language shows beside the button once the partner chose one for the chat.
    void thePeerChipFollowsThePartnersChoice()
    {
        open(kWangChat);
        QQuickItem* chip = findItem(m_page, QStringLiteral("peerLanguageChip"));
        // 王小明's default language, fetched when the chat opened.
        QTRY_VERIFY_WITH_TIMEOUT(chip->isVisible(), kWait);
        QCOMPARE(shownText(chip, "peerLanguageText"), QStringLiteral("Собеседник · 中文"));
        // The partner's choice arrives as an ordinary custom message of the chat. Its conversation
        // id is written from the partner's side, "c2c_" and Anna's id, and the language code is in
        // capitals; both have to be understood.
        m_sdk->raiseNewMessage(
            custom(QStringLiteral("sync"), now(),
                   json(QJsonObject{{"biz", "varmesh.peer_translation_preference"},
                                    {"conversation_id", QString(u"c2c_" + kAnnaId)},
                                    {"target_language", "RU"}})));
        QTRY_COMPARE(shownText(chip, "peerLanguageText"), QStringLiteral("Собеседник · Русский"));
        // The chip's text is built from the label and the language name, and both must follow a
        // change of the program's language while the page is open.
        container().read(localeProvider).setLocale(QLocale(QStringLiteral("zh")));
        QTRY_COMPARE(shownText(chip, "peerLanguageText"), QStringLiteral("对方 · 俄语"));
    }

    // A pin shows above the messages: a tap jumps to the message, the cross unpins it.
    void thePinnedBannerJumpsAndUnpins()
    {
        QList<im::MessageRecord> history;
        for (int i = 0; i < 20; ++i) {
            history.append(text(QStringLiteral("m%1").arg(i), now() - 1000 + i));
        }
        m_sdk->seedMessages(history);
        open(kWangChat);
        QTRY_COMPARE_WITH_TIMEOUT(rows()->rowCount(), 20, kWait);
        QQuickItem* banner = findItem(m_page, QStringLiteral("pinnedBanner"));
        QVERIFY(!banner->isVisible());
        ChatNotifier& holder = chat(kWangChat);
        waitForTask(holder.pinMessage(QStringLiteral("m2"), QStringLiteral("Wang"),
                                      QStringLiteral("text m2")));
        QTRY_VERIFY(banner->isVisible());
        QCOMPARE(shownText(banner, "pinnedText"), QStringLiteral("Wang: text m2"));
        // Created after the pin, so that it counts jumps alone.
        QSignalSpy brought(state(), &ChatPageState::bringIntoViewRequested);
        clickItem(findItem(banner, "pinnedText"));
        QTRY_COMPARE_WITH_TIMEOUT(brought.size(), 1, kWait);
        QCOMPARE(brought.at(0).at(0).toString(), QStringLiteral("m2"));
        QCOMPARE(holder.state().highlightMessageId, std::optional(QStringLiteral("m2")));

        container().read(localeProvider).setLocale(QLocale(QStringLiteral("zh")));
        // The separator between name and text is part of the translation: Chinese uses the
        // full-width colon.
        QTRY_COMPARE(shownText(banner, "pinnedText"), QStringLiteral("Wang：text m2"));
        clickItem(findItem(banner, "unpinButton"));
        QTRY_VERIFY(!banner->isVisible());
        QVERIFY(!holder.state().pinnedMessage);
        // The cross only unpins.
        QTest::qWait(200);
        QCOMPARE(brought.size(), 1);
    }

    // Only a work group has to-dos: a one-to-one chat neither shows the banner nor loads a list.
    void theToDoBannerBelongsToWorkGroups()
    {
        open(kWangChat);
        QVERIFY(!findItem(m_page, QStringLiteral("todoBanner"))->isVisible());
        // Asked with exists(), because reading the provider would itself create the list that must
        // not be there.
        QVERIFY(!container().exists(groupTodoProvider(kWangChat.conversationId())));
        // Takes the first page down before `open` loads a second loader and points m_loader and
        // m_page at the new one.
        m_loader->setProperty("active", false);

        open(kTeamChat);
        GroupTodoNotifier& todos = container().read(groupTodoProvider(kTeamChat.conversationId()));
        // Until the first load has ended, a hidden banner could just mean that nothing has arrived
        // yet.
        QTRY_VERIFY_WITH_TIMEOUT(!todos.state().isLoading, kWait);
        QQuickItem* banner = findItem(m_page, QStringLiteral("todoBanner"));
        QVERIFY(!banner->isVisible());
        QJsonObject created{{"biz", "varmesh.group_todo"},
                            {"action", "created"},
                            {"conversation_id", kTeamChat.conversationId()},
                            {"operator_name", "Wang"},
                            {"todo", QJsonObject{{"id", "t1"},
                                                 {"title", "Подготовить темы для разговора"},
                                                 {"created_at", "2026-01-01T10:00:00Z"}}}};
        im::MessageRecord event = custom("todo1", now(), json(created), false, kTeamChat);
        event.sentByService = true;
        m_sdk->raiseNewMessage(event);
        QTRY_VERIFY_WITH_TIMEOUT(banner->isVisible(), kWait);
        QCOMPARE(shownText(banner, "todoBannerText"),
                 QStringLiteral("Задачи · Подготовить темы для разговора"));
        QCOMPARE(shownText(banner, "todoBannerCount"), QStringLiteral("1"));
        // The tap opens the to-do page, once the chat's side pages have it.
        DesktopDetailPaneNotifier& pane = container().read(desktopDetailPaneProvider);
        const int depth = pane.depth();
        clickItem(banner);
        // The state says whether the to-do page can be opened. With it the pane grows by one page,
        // without it the tap changes nothing.
        QCOMPARE(pane.depth(), depth + (state()->property("todoPageAvailable").toBool() ? 1 : 0));
    }

    // A reply's quote names the message it quotes and opens it; a recalled one reads as
    // unavailable, a quote of another chat cannot be opened, and the user's own message is
    // named as their pins name it.
    void quotesOpenTheirMessageOrSayWhyNot()
    {
        const QString conversation = QStringLiteral("c2c:") + kWangId + u':' + kAnnaId;
        im::MessageRecord quotingPeer = text("r1", now() - 10);
        // A quote travels in the message's own extra data, encoded with the quoted id, the
        // conversation, a name and a preview. The row can show it without having the quoted
        // message.
        quotingPeer.cloudCustomData =
            ChatReply::quoting("w1", conversation, "Wang", "text w1").encode();
        im::MessageRecord quotingOwn = text("r2", now() - 9);
        // The name given is the raw user id, so the display name expected below must have been put
        // in by the page.
        quotingOwn.cloudCustomData =
            ChatReply::quoting("a1", conversation, "u1000002", "text a1").encode();
        im::MessageRecord quotingElsewhere = text("r3", now() - 8);
        // The message quoted lies in another conversation and is not seeded here, so there is
        // nothing to jump to.
        quotingElsewhere.cloudCustomData =
            ChatReply::quoting("x1", "group_other", "Wang", "far away").encode();
        m_sdk->seedMessages({text("w1", now() - 30), text("a1", now() - 20, true), quotingPeer,
                             quotingOwn, quotingElsewhere});
        open(kWangChat);
        QTRY_VERIFY_WITH_TIMEOUT(delegateOf("r1") && delegateOf("r2") && delegateOf("r3"), kWait);
        const QString ownName = container().read(authProvider).state().user()->displayName;
        QCOMPARE(shownText(delegateOf("r1"), "replySenderName"), QStringLiteral("Wang"));
        QCOMPARE(shownText(delegateOf("r1"), "replyPreviewText"), QStringLiteral("text w1"));
        QCOMPARE(shownText(delegateOf("r2"), "replySenderName"), ownName);

        QSignalSpy brought(state(), &ChatPageState::bringIntoViewRequested);
        clickItem(findItem(delegateOf("r1"), "replyQuote"));
        QTRY_COMPARE_WITH_TIMEOUT(brought.size(), 1, kWait);
        QCOMPARE(brought.at(0).at(0).toString(), QStringLiteral("w1"));
        // The quote's tap is the quote's: the detail time stays hidden.
        QVERIFY(!rows()
                     ->data(rows()->index(rows()->rowOfMessage("r1")), ChatRowModel::ShowTimeRole)
                     .toBool());

        clickItem(findItem(delegateOf("r3"), "replyQuote"));
        QTRY_COMPARE_WITH_TIMEOUT(
            currentToastText(),
            QStringLiteral("Сообщение не найдено. Возможно, оно ещё не загружено."), kWait);
        // Still the one jump from the first quote: the quote from elsewhere brought the toast and
        // did not move the list.
        QCOMPARE(brought.size(), 1);

        m_sdk->raiseMessageRecalled(QStringLiteral("w1"), std::nullopt);
        // The preview was sent along with the reply, so the text is still at hand. The recall of
        // the original must hide it all the same.
        QTRY_COMPARE_WITH_TIMEOUT(shownText(delegateOf("r1"), "replyPreviewText"),
                                  QStringLiteral("Исходное сообщение недоступно"), kWait);
        clickItem(findItem(delegateOf("r1"), "replyQuote"));
        QTRY_COMPARE_WITH_TIMEOUT(currentToastText(),
                                  QStringLiteral("Исходное сообщение недоступно"), kWait);
    }

    // The reply being written shows above the composer until it is cancelled.
    void theReplyBeingWrittenShowsAboveTheComposer()
    {
        m_sdk->seedMessages({text("w1", now() - 30)});
        open(kWangChat);
        QTRY_VERIFY_WITH_TIMEOUT(delegateOf("w1"), kWait);
        QQuickItem* preview = findItem(m_page, QStringLiteral("composerReplyPreview"));
        QVERIFY(!preview->isVisible());
        QVERIFY(state()->beginReply(QStringLiteral("w1")));
        // The preview is clicked below by its place, so it must have been laid out and not merely
        // switched to visible.
        QTRY_VERIFY(preview->isVisible() && preview->height() > 0 &&
                    findItem(preview, "replySenderName")->width() > 0);
        QCOMPARE(shownText(preview, "replySenderName"), QStringLiteral("Wang"));
        QCOMPARE(shownText(preview, "replyPreviewText"), QStringLiteral("text w1"));
        QSignalSpy brought(state(), &ChatPageState::bringIntoViewRequested);
        clickItem(findItem(preview, "replySenderName"));
        QTRY_COMPARE_WITH_TIMEOUT(brought.size(), 1, kWait);
        clickItem(findItem(preview, "cancelReplyButton"));
        QTRY_VERIFY(!preview->isVisible());
        QVERIFY(state()->replyDraftValue().isEmpty());
        QTest::qWait(200);
        // The cross lies on the preview, whose tap jumps to the quoted message. The pause gives a
        // click that fell through time to show as a second jump.
        QCOMPARE(brought.size(), 1);
    }

    // The active chat, the title and the loaded history are tied to the target the page was built
    // with. Changing the loader's property afterwards must not move any of them to the group.
    void aPageKeepsItsConversationForItsWholeLife()
    {
        open(kWangChat);
        QTRY_COMPARE_WITH_TIMEOUT(container().read(activeChatProvider).state(),
                                  std::optional(kWangChat), kWait);
        QTest::qWait(200);
        const QString title = state()->title();
        // Another target for the same page changes nothing: another chat is another page.
        m_loader->setProperty("chatTarget", QVariant::fromValue(kTeamChat));
        QCOMPARE(state()->target(), kWangChat);
        QCOMPARE(state()->title(), title);
        QCOMPARE(container().read(activeChatProvider).state(), std::optional(kWangChat));
        // No holder was made for the group, so the change did not even start a load.
        QVERIFY(!container().exists(chatProvider(kTeamChat)));
    }
};

QTEST_MAIN(TestChatPage)
#include "tst_chat_page.moc"
