// The pages around a chat, loaded offscreen in the program's QML engine with the real holders,
// the real IM SDK and the local server with its demo users, chats, work group and to-dos.
#include "app/core/logger/captured_log.h"
#include "app/core/network/api_base_url.h"
#include "app/core/network/fake_package_info.h"
#include "core/config/package_info_provider.h"
#include "core/l10n/locale_notifier.h"
#include "core/router/app_router.h"
#include "features/auth/providers/auth_notifier.h"
#include "features/chat/data/chat_message_repository.h"
#include "features/chat/presentation/chat_pane_page.h"
#include "features/chat/providers/group_members_notifier.h"
#include "features/chat/providers/group_todo_notifier.h"
#include "features/chat_info/presentation/chat_info_pages.h"
#include "features/chat_info/presentation/pages/add_group_member_page_state.h"
#include "features/chat_info/presentation/pages/chat_info_page_state.h"
#include "features/chat_info/presentation/pages/chat_report_page_state.h"
#include "features/chat_info/presentation/pages/create_work_group_page_state.h"
#include "features/chat_info/presentation/pages/group_members_page_state.h"
#include "features/chat_info/presentation/pages/group_todo_page_state.h"
#include "features/chat_info/presentation/pages/remove_group_member_page_state.h"
#include "features/contacts/models/contact.h"
#include "features/im/data/im_sdk_providers.h"
#include "features/im/providers/im_connection_notifier.h"
#include "features/messages/providers/conversation_display_names_notifier.h"
#include "features/messages/providers/conversation_list_notifier.h"
#include "features/privacy/data/notification_permission_prefs.h"
#include "features/shell/providers/desktop_detail_pane_notifier.h"
#include "im/group_records.h"
#include "localserver/im/im_admin.h"
#include "localserver/im/im_area.h"
#include "localserver/im/im_service.h"
#include "localserver/testing/test_client.h"
#include "localserver/testing/test_server.h"
#include "shared/widgets/app_toast.h"
#include "support/qml_host.h"
#include "support/wheel_turn.h"
#include "support/wait_for_task.h"

#include <QAbstractItemModel>
#include <QPointer>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <utility>

namespace {

// Milliseconds, an upper bound for whatever needs the server. A wait ends as soon as its condition
// holds; the QTRY macros without a timeout give up after Qt's default of 5 seconds.
constexpr int kWait = 20000;
// The phone number signs in the same user whom the IM service knows by kWangId.
const QString kWangPhone = QStringLiteral("+8613800138001");
const QString kWangId = QStringLiteral("u1000001");
const QString kAnnaId = QStringLiteral("u1000002");
const QString kEmilyId = QStringLiteral("u1000003");
// The title is deliberately not the name shown in Chinese: a page that displays the other name has
// looked the partner up instead of repeating the title it was opened with.
const ChatTarget kAnnaChat{ChatKind::c2c, kAnnaId, QStringLiteral("Анна")};

// The pages are compiled into the program's resources. The same address is compared with the
// source of a page in the pane.
QUrl page(const char* file)
{
    return QUrl(QStringLiteral("qrc:/Varmesh/ChatInfo/") + QLatin1String(file));
}

// Without a toast the result is an empty text, so a comparison fails with a readable message
// instead of following a null pointer.
QString toastText()
{
    QQuickItem* view = AppToast::instance().currentView();
    QQuickItem* message = view ? findItem(view, QStringLiteral("toastMessage")) : nullptr;
    return message ? message->property("text").toString() : QString();
}

// Reads one role of every row as text, so a whole list can be compared at once. The role is looked
// up by its QML name; booleans come out as "true" and "false", numbers as their digits.
QStringList column(QAbstractItemModel* model, const QByteArray& role)
{
    const int key = model->roleNames().key(role, -1);
    QStringList values;
    for (int row = 0; row < model->rowCount(); ++row) {
        values.append(model->data(model->index(row, 0), key).toString());
    }
    return values;
}

} // namespace

// Each test gets its own server and its own client in init, so it may rename groups, remove
// members or stop the server without touching the next one. The tests then open a page, act
// through its page state or with real clicks, and compare the state, the shared holders in the
// container and the toast. A page is opened either directly with openFor or, where the pane's own
// content matters, from the pane's list with showPaneTop.
class ChatInfoPagesTest : public QObject {
    Q_OBJECT

private:
    // A test may reset this early to make every later request fail; the reset in cleanup then
    // finds nothing to do.
    std::unique_ptr<localserver::TestServer> m_server;
    // The container gets only a pointer to this and to m_imOptions, so both have to outlive it.
    // They are members declared before m_host for that reason.
    FakePackageInfo m_packageInfo{QStringLiteral("1.0.0"), QStringLiteral("1")};
    im::InitOptions m_imOptions;
    std::unique_ptr<QmlHost> m_host;
    // The page that showPaneTop loaded last. The pointer turns null when the item is destroyed, so
    // a later test does not try to hide a page that is gone.
    QPointer<QQuickItem> m_shown;

    // Valid only between init and cleanup, while there is a host.
    ProviderContainer& container() { return m_host->container(); }

    // Returns once login, IM connection and conversation list are all ready. A failed check leaves
    // only this helper, but since it is called from init, Qt Test then skips the test itself.
    void signIn(const QString& phone)
    {
        // The holder starts by loading; a login sent before that has ended could meet a state that
        // is still changing.
        AuthNotifier& auth = container().read(authProvider);
        QTRY_VERIFY_WITH_TIMEOUT(auth.state().status() != AuthStatus::loading, kWait);
        // Read before the login, so that the list's holder is already there when the session
        // begins.
        container().read(conversationListProvider);
        waitForTask(auth.loginWithPassword(phone, QStringLiteral("Varmesh123")));
        QCOMPARE(auth.state().status(), AuthStatus::authenticated);
        // The end of the login says nothing about the IM connection or the list. Both are awaited
        // because demoGroup reads the conversations at once, without waiting.
        QTRY_VERIFY_WITH_TIMEOUT(container().read(imConnectionProvider).state().status() ==
                                     ImConnectionStatus::connected,
                                 kWait);
        QTRY_VERIFY_WITH_TIMEOUT(container().read(conversationListProvider).state().status ==
                                     ConversationListStatus::ready,
                                 kWait);
    }

    // The demo work group, as the signed-in user's list holds it.
    ChatTarget demoGroup()
    {
        for (const ConversationPtr& conversation :
             container().read(conversationListProvider).state().conversations) {
            // A one-to-one chat has no group id, so the first entry with one is the group.
            if (!conversation->groupID.isEmpty()) {
                return ChatTarget{ChatKind::workGroup, conversation->groupID,
                                  conversation->showName};
            }
        }
        // The empty id tells the caller that no group was found; the tests check it before opening
        // a page for it.
        return {};
    }

    // Gives the C++ state behind a page, or null if the page does not compile, does not load or
    // holds a state of another type. The caller's QVERIFY then fails instead of the test running
    // on without a page.
    template <class State> State* open(const char* file, const QVariantMap& properties)
    {
        // Compiled once on its own just for the error text: a mistake in the QML is then logged
        // with its place.
        QQmlComponent check(&m_host->engine().qmlEngine(), page(file));
        if (!check.isReady()) {
            qWarning().noquote() << check.errorString();
            return nullptr;
        }
        QQuickItem* item = m_host->load(page(file), properties);
        if (!item) {
            return nullptr;
        }
        m_host->show();
        // The cast checks the type: asking for the wrong State gives null, not a pointer to
        // something else.
        return item->property("pageState").value<State*>();
    }

    // Opens the page with the same two properties that the pane hands to it, "target" and
    // "embedded".
    template <class State> State* openFor(const char* file, const ChatTarget& target)
    {
        return open<State>(file, {{QStringLiteral("target"), QVariant::fromValue(target)},
                                  {QStringLiteral("embedded"), true}});
    }

    // Loads the pane's top page as the pane shows it, over the page shown before.
    QQuickItem* showPaneTop()
    {
        const QList<RoutePage> pages = container().read(desktopDetailPaneProvider).pages();
        // An empty pane has no top page, and last() may not be called on an empty list.
        if (pages.isEmpty()) {
            return nullptr;
        }
        // The page below is hidden, not destroyed, as a test may go back to it.
        if (m_shown) {
            m_shown->setVisible(false);
        }
        // Source and properties come from the pane's own entry, so a wrong page or a missing
        // property there shows up in the test.
        m_shown = m_host->load(pages.last().source, pages.last().properties);
        if (m_shown) {
            m_host->show();
        }
        return m_shown;
    }

    // A work group of `count` members, all of them users of the IM service, with the signed-in
    // user as its owner or as an ordinary member.
    ChatTarget groupOf(int count, bool ownedBySignedInUser)
    {
        // The group is made directly in the server's IM service, without the client, so ordinary
        // members and made-up users can be set up too.
        localserver::im::ImAdmin& admin =
            m_server->server().findArea<localserver::im::ImArea>()->service().admin();
        const QString owner = ownedBySignedInUser ? kWangId : kAnnaId;
        im::CreateGroupParams params;
        params.groupType = QString::fromLatin1(im::kWorkGroupType);
        params.groupName = QStringLiteral("Club %1").arg(count);
        if (!ownedBySignedInUser) {
            // The creator becomes the owner by himself; the signed-in user has to be named as a
            // member only when Anna owns the group.
            params.initialMembers.append({kWangId, im::member_role::kOrdinary});
        }
        // The owner is not in initialMembers but counts, hence the + 1. For 16 members owned by
        // the signed-in user, i runs from 1 to 15: 15 members and the owner. With Anna as owner
        // one member is already listed, so i runs from 2 to 15: 14 members, the signed-in user and
        // Anna.
        for (int i = static_cast<int>(params.initialMembers.size()) + 1; i < count; ++i) {
            const QString id = QStringLiteral("club%1_%2").arg(count).arg(i);
            // Each member gets a profile first, which makes the id a user of the service before
            // the group names it.
            if (!admin.setProfile(id, QStringLiteral("Member %1").arg(i), {}).ok()) {
                return {};
            }
            params.initialMembers.append({id, im::member_role::kOrdinary});
        }
        const auto created = admin.createGroup(owner, params);
        // As in demoGroup, an empty id reports the failure to the caller.
        if (!created.ok() || !created.data) {
            return {};
        }
        return ChatTarget{ChatKind::workGroup, *created.data, params.groupName};
    }

private Q_SLOTS:
    void initTestCase() { CapturedLog::install(); }

    void init()
    {
        // A new server for every test, filled with the demo conversations.
        m_server =
            std::make_unique<localserver::TestServer>(QJsonObject{{"demo_conversations", true}});
        QVERIFY2(m_server->isRunning(), qPrintable(m_server->errorString()));
        // The address is known only once the server runs, and it has to be set before the host's
        // client sends anything.
        useApiBaseUrl(m_server->baseUrl().toString());
        m_host = std::make_unique<QmlHost>(QSize(480, 900));
        m_imOptions.serviceUrl = imServiceUrlFor(m_server->baseUrl());
        // Both overrides have to be in place before the first read of a provider that depends on
        // them, and signIn does those reads.
        container().overrideWithValue(packageInfoProvider,
                                      static_cast<PackageInfo*>(&m_packageInfo));
        container().overrideWithValue(imInitOptionsProvider, &m_imOptions);
        NotificationPermissionPrefs(m_host->preferences()).recordDeclined();
        // The expected texts in the tests are Chinese, so the language must not depend on the
        // machine.
        container().read(localeProvider).setLocale(QLocale(QStringLiteral("zh_CN")));
        signIn(kWangPhone);
    }

    void cleanup()
    {
        // The client goes first, while its server can still answer; the other way round it would
        // lose its connection in the middle of its work.
        m_host.reset();
        m_server.reset();
    }

    // A change that the IM service cannot take puts the switch back with a toast, and the flag
    // that disables the switch clears on that path as on success.
    void muteAndPinFlagsAlwaysClear()
    {
        auto* state = openFor<ChatInfoPageState>("ChatInfoPage.qml", kAnnaChat);
        QVERIFY(state);
        QCOMPARE(state->title(), QStringLiteral("聊天详情"));
        // The name is looked up: the target's title was "Анна".
        QTRY_COMPARE_WITH_TIMEOUT(state->partnerName(), QStringLiteral("安娜"), kWait);
        // Until the blacklist has been read, blocked() says nothing about the partner.
        QTRY_COMPARE_WITH_TIMEOUT(state->blockStatus(), ChatInfoPageState::BlockStatus::Known,
                                  kWait);
        QVERIFY(!state->blocked());

        // The task runs up to its first wait as soon as it is called, so the next two lines see
        // the switch already turned and disabled before the server has answered.
        QCoro::Task<void> pinning = state->setPinnedTask(true);
        QVERIFY(state->pinned());
        QVERIFY(state->pinBusy());
        // A task cannot be copied, so it is moved into the wait.
        waitForTask(std::move(pinning));
        QVERIFY(!state->pinBusy());
        QVERIFY(state->pinned());
        // The shared list has to know it too, not only the page, because the conversation list
        // sorts and draws from there.
        const ConversationPtr entry =
            container().read(conversationListProvider).state().find(kAnnaChat.conversationId());
        QVERIFY(entry && entry->isPinned);

        // Without the service every change fails.
        m_server.reset();
        QCoro::Task<void> muting = state->setMutedTask(true);
        QVERIFY(state->muteBusy());
        waitForTask(std::move(muting));
        QVERIFY(!state->muteBusy());
        // Back to the value from before the call. Pinning below shows the same from the other
        // side: there the old value is true, so going back does not simply mean "off".
        QVERIFY(!state->muted());
        QCOMPARE(toastText(), QStringLiteral("即时通讯服务暂不可用"));
        waitForTask(state->setPinnedTask(false));
        QVERIFY(!state->pinBusy());
        QVERIFY(state->pinned());
        // The list's entry keeps its pin as well, so page and list still agree after the failure.
        QVERIFY(container()
                    .read(conversationListProvider)
                    .state()
                    .find(kAnnaChat.conversationId())
                    ->isPinned);

        // The blacklist cannot be read either: the switch waits for a read that works.
        state->reloadBlockStatus();
        QTRY_COMPARE_WITH_TIMEOUT(state->blockStatus(), ChatInfoPageState::BlockStatus::Failed,
                                  kWait);
        // With the status Failed the call ends without turning the switch and without leaving it
        // busy.
        waitForTask(state->setBlockedTask(true));
        QVERIFY(!state->blocked());
        QVERIFY(!state->blockBusy());
    }

    // The partner's "Add" cell names itself whole in every language, Russian being the longest.
    void theAddCellLabelFitsInEveryLanguage()
    {
        auto* state = openFor<ChatInfoPageState>("ChatInfoPage.qml", kAnnaChat);
        QVERIFY(state);
        QQuickItem* label =
            findItem(m_host->window().contentItem(), QStringLiteral("addCellLabel"));
        QVERIFY(label);
        const QList<std::pair<const char*, QString>> languages{
            {"ru_RU", QStringLiteral("Добавить")},
            {"en_US", QStringLiteral("Add")},
            {"zh_CN", QStringLiteral("添加")}};
        // The language changes while the page is open, so the label has to follow without being
        // loaded again.
        for (const auto& [locale, text] : languages) {
            container().read(localeProvider).setLocale(QLocale(QString::fromLatin1(locale)));
            QTRY_COMPARE(label->property("text").toString(), text);
            QTRY_VERIFY2(!label->property("truncated").toBool(), locale);
            // The implicit width is what the text would like to have. Comparing it with the real
            // width also finds a label that does not shorten its text but paints beyond its cell.
            QVERIFY2(label->property("implicitWidth").toReal() <= label->width(), locale);
        }
    }

    void aFailedSwipeKeepsItsCard()
    {
        const ChatTarget group = demoGroup();
        QVERIFY(!group.id.isEmpty());
        auto* state = openFor<GroupTodoPageState>("GroupTodoPage.qml", group);
        QVERIFY(state);
        QTRY_COMPARE_WITH_TIMEOUT(state->body(), GroupTodoPageState::Body::List, kWait);
        QAbstractItemModel* todos = state->todos();
        // The demo group starts with three to-dos, and the title counts them, completed or not.
        QCOMPARE(todos->rowCount(), 3);
        QCOMPARE(state->title(), QStringLiteral("待办 (3)"));
        // Copied before any change: the test completes entry 0, deletes entry 1 and later swipes
        // entry 0, whatever the model holds by then.
        const QStringList ids = column(todos, "todoId");
        // The holder is kept per conversation, so this is the one the page works with.
        GroupTodoNotifier& holder = container().read(groupTodoProvider(group.conversationId()));

        // Completing and deleting through the page.
        waitForTask(state->completeTask(ids.at(0)));
        QCOMPARE(column(todos, "completed").at(0), QStringLiteral("true"));
        // The second argument tells whether a swipe asked for the delete; only then is the card
        // marked as swiped away.
        waitForTask(state->removeTask(ids.at(1), false));
        QCOMPARE(todos->rowCount(), 2);
        QCOMPARE(state->title(), QStringLiteral("待办 (2)"));

        // A swipe whose delete fails brings the card back with the error.
        m_server.reset();
        const QString swiped = ids.at(0);
        // The mark is set before the answer comes, while the row stays in the model. That is why
        // the row can come back at its old place when the delete fails.
        QCoro::Task<void> removing = state->removeTask(swiped, true);
        QCOMPARE(column(todos, "swipedAway").at(0), QStringLiteral("true"));
        waitForTask(std::move(removing));
        QCOMPARE(todos->rowCount(), 2);
        QCOMPARE(column(todos, "todoId").at(0), swiped);
        QCOMPARE(column(todos, "swipedAway").at(0), QStringLiteral("false"));
        QTRY_COMPARE_WITH_TIMEOUT(toastText(), QStringLiteral("请求失败，请稍后重试"), kWait);
        // The page has taken the error for its toast and cleared it, so the same error is not
        // reported a second time.
        QVERIFY(!holder.state().errorKey);
        QList<QQuickItem*> cards =
            findItems(m_host->window().contentItem(), QStringLiteral("todoCard"));
        // The model alone does not prove that the card can be seen: after a swipe it could still
        // be there with no height. The check repeats because the card may need a moment to grow
        // back.
        QTRY_VERIFY(std::any_of(cards.begin(), cards.end(), [&](QQuickItem* card) {
            return card->property("todoId").toString() == swiped && card->isVisible() &&
                   card->height() > 0;
        }));
    }

    // While another change of the list runs, a swipe cannot delete: its card comes back whole
    // instead of staying a red ground; once the change is done a swipe deletes it.
    void aSwipeDuringAnotherChangeBringsItsCardBack()
    {
        const ChatTarget group = demoGroup();
        localserver::TestClient dev{m_server->baseUrl(), m_server->devKey()};
        // Completing a to-do now takes 3 seconds. The swipe below needs about 0.2 seconds (20
        // moves and a release, 10 ms each), so it falls well within the running change.
        QVERIFY(
            dev.dev("POST", "/__dev/faults",
                    {{"method", "POST"},
                     {"path", "/api/app/v1/conversations/{conversationId}/todos/{todoId}/complete"},
                     {"delay_ms", 3000}})
                .isOk());
        auto* state = openFor<GroupTodoPageState>("GroupTodoPage.qml", group);
        QVERIFY(state);
        QTRY_COMPARE_WITH_TIMEOUT(state->body(), GroupTodoPageState::Body::List, kWait);
        const QStringList ids = column(state->todos(), "todoId");
        QCOMPARE(ids.size(), 3);
        GroupTodoNotifier& holder = container().read(groupTodoProvider(group.conversationId()));
        // Cards are found by their to-do's id, as the order of items in the tree need not be the
        // order of the rows.
        const auto cardOf = [&](const QString& id) -> QQuickItem* {
            for (QQuickItem* card :
                 findItems(m_host->window().contentItem(), QStringLiteral("todoCard"))) {
                if (card->property("todoId").toString() == id) {
                    return card;
                }
            }
            return nullptr;
        };
        // A hand's swipe from the card's body across it to the start edge; at the end edge the
        // Delete button would take the press for itself.
        const auto swipe = [&](QQuickItem* card) {
            QQuickWindow* window = card->window();
            const qreal y = card->height() / 2;
            const qreal from = card->width() * 0.6;
            // QTest wants positions in the window, which are the scene's coordinates.
            QPoint at = card->mapToScene(QPointF(from, y)).toPoint();
            QTest::mousePress(window, Qt::LeftButton, {}, at);
            // Twenty small moves, as a single jump would not look like a drag. With a card 400
            // wide the press is at 240, each step goes 12.4 to the left, and the last ends at -8,
            // just past the edge.
            for (int step = 1; step <= 20; ++step) {
                at = card->mapToScene(QPointF(from - step * (from + 8) / 20, y)).toPoint();
                QTest::mouseMove(window, at, 10);
            }
            QTest::mouseRelease(window, Qt::LeftButton, {}, at, 10);
        };
        // 0 is a closed card; the value moves away from 0 as the card is pulled aside.
        const auto swipePosition = [](QQuickItem* card) {
            return card->property("swipe").value<QObject*>()->property("position").toReal();
        };

        QQuickItem* first = cardOf(ids.at(0));
        QVERIFY(first);
        clickItem(findItem(first, QStringLiteral("completeButton")));
        // The click must already have started the change, otherwise the swipe would meet an idle
        // list.
        QVERIFY(holder.state().isMutating);
        QQuickItem* second = cardOf(ids.at(1));
        QVERIFY(second);
        // The signal is given by name, since the card is known here only as a QQuickItem, which
        // does not declare it.
        QSignalSpy finished(second, SIGNAL(swipeFinished()));
        swipe(second);
        QTRY_COMPARE(finished.size(), 1);
        // Checked again after the swipe: had the change ended in the meantime, the rest would
        // prove nothing.
        QVERIFY(holder.state().isMutating);
        QTRY_COMPARE(swipePosition(second), 0.0);
        QVERIFY(second->isVisible());
        QVERIFY(second->height() > 0);
        // Same ids in the same order: nothing was deleted, and nothing moved.
        QCOMPARE(column(state->todos(), "todoId"), ids);

        QTRY_VERIFY_WITH_TIMEOUT(!holder.state().isMutating, kWait);
        QCOMPARE(column(state->todos(), "completed").at(0), QStringLiteral("true"));
        // The same card is swiped again, so it also has to have lived through the update that
        // marked the first one completed.
        swipe(second);
        QTRY_COMPARE_WITH_TIMEOUT(state->todos()->rowCount(), 2, kWait);
        QVERIFY(!column(state->todos(), "todoId").contains(ids.at(1)));
    }

    void theOwnerSeesTheWholeGridAndRenames()
    {
        const ChatTarget group = demoGroup();
        auto* info = openFor<ChatInfoPageState>("ChatInfoPage.qml", group);
        QVERIFY(info);
        QTRY_COMPARE_WITH_TIMEOUT(info->membersBody(), ChatInfoPageState::MembersBody::Grid, kWait);
        // Three members and two actions. Kind "0" is a member, "1" adds and "2" removes; the last
        // is there because the signed-in user owns the group.
        QTRY_COMPARE_WITH_TIMEOUT(info->cells()->rowCount(), 5, kWait);
        QCOMPARE(column(info->cells(), "cellKind"), QStringList({"0", "0", "0", "1", "2"}));
        QCOMPARE(info->title(), QStringLiteral("聊天信息 (3)"));
        QVERIFY(!info->showViewAll());

        // A blank name goes first, to see that it does not block the real rename after it.
        waitForTask(info->saveGroupName(QStringLiteral("  ")));
        waitForTask(info->saveGroupName(QStringLiteral("周末口语角")));
        QVERIFY(!info->nameSaving());
        QCOMPARE(info->groupName(), QStringLiteral("周末口语角"));
        // One character over the rule: the service refuses it and the name stays.
        waitForTask(info->saveGroupName(QString(31, u'x')));
        QVERIFY(!info->nameSaving());
        // This is the name as saved, not the text that was tried.
        QCOMPARE(info->groupName(), QStringLiteral("周末口语角"));
        QCOMPARE(toastText(), QStringLiteral("修改群聊名称失败，请稍后重试"));
    }

    void theOwnerRemovesAndInvites()
    {
        const ChatTarget group = demoGroup();
        auto* remove = openFor<RemoveGroupMemberPageState>("RemoveGroupMemberPage.qml", group);
        QVERIFY(remove);
        remove->enter();
        // The owner is not offered for removal, so only two of the three members are listed.
        QTRY_COMPARE_WITH_TIMEOUT(column(remove->members(), "userId"),
                                  QStringList({kAnnaId, kEmilyId}), kWait);
        waitForTask(remove->removeConfirmed(kEmilyId));
        QCOMPARE(column(remove->members(), "userId"), QStringList({kAnnaId}));

        // The removal page stays loaded while this one opens; the last check of the test needs it.
        auto* add = openFor<AddGroupMemberPageState>("AddGroupMemberPage.qml", group);
        QVERIFY(add);
        add->enter();
        QTRY_COMPARE_WITH_TIMEOUT(add->contactsBody(), AddGroupMemberPageState::ContactsBody::List,
                                  kWait);
        // Anna is a member: listed without a mark; Emily may be picked.
        const QStringList listed = column(add->contacts(), "contactId");
        // toggleContact takes a row, not an id, and the order of the contacts is not fixed here,
        // so the rows are looked up.
        const int annaRow = static_cast<int>(listed.indexOf(kAnnaId));
        const int emilyRow = static_cast<int>(listed.indexOf(kEmilyId));
        QVERIFY(annaRow >= 0 && emilyRow >= 0);
        QCOMPARE(column(add->contacts(), "selectable").at(annaRow), QStringLiteral("false"));
        QCOMPARE(column(add->contacts(), "selectable").at(emilyRow), QStringLiteral("true"));
        // Picking a member does nothing: no chip appears, and nothing could be submitted.
        add->toggleContact(annaRow);
        QVERIFY(!add->hasPicks());
        add->toggleContact(emilyRow);
        QCOMPARE(column(add->chips(), "contactId"), QStringList({kEmilyId}));
        waitForTask(add->submitTask());
        QVERIFY(!add->submitting());
        // The removal page was opened earlier and is not told directly. Emily shows up there again
        // because both pages follow the same members of the group.
        QTRY_COMPARE_WITH_TIMEOUT(column(remove->members(), "userId"),
                                  QStringList({kAnnaId, kEmilyId}), kWait);
    }

    // Emily blocked the user: the service takes the invitation but leaves her out, so the page
    // stays open, names her and keeps her picked.
    void aRefusedInviteeIsNamedAndStaysPicked()
    {
        const ChatTarget group = demoGroup();
        // The same holder that the page uses; with it the test prepares the group and later looks
        // at the result.
        GroupMembersNotifier& members = container().read(groupMembersProvider(group.id));
        waitForTask(members.loadAll());
        // Emily belongs to the demo group, and a member could not be picked, so she has to leave
        // first.
        QVERIFY(waitForTask(members.removeMember(kEmilyId)));
        auto* im = m_server->server().findArea<localserver::im::ImArea>();
        // Written to Emily's blacklist directly on the server: the client does not learn of it and
        // still offers her as a contact to pick.
        QVERIFY(im && im->service().admin().setBlacklist(kEmilyId, kWangId, true).ok());
        DesktopDetailPaneNotifier& pane = container().read(desktopDetailPaneProvider);
        // Two entries, so that a page closing itself would show as a depth of 1.
        pane.show(chat_info_pages::chatInfoPanePage(group));
        pane.push(chat_info_pages::addGroupMembersPanePage(group));

        auto* add = openFor<AddGroupMemberPageState>("AddGroupMemberPage.qml", group);
        QVERIFY(add);
        QTRY_COMPARE_WITH_TIMEOUT(add->contactsBody(), AddGroupMemberPageState::ContactsBody::List,
                                  kWait);
        const int emilyRow =
            static_cast<int>(column(add->contacts(), "contactId").indexOf(kEmilyId));
        QVERIFY(emilyRow >= 0);
        // The toast is expected to use the name shown in the list, so it is read from there.
        const QString emily = column(add->contacts(), "name").at(emilyRow);
        QQuickItem* row = nullptr;
        // The whole expression runs again at every try, as the view may create its rows later than
        // the model has them. A row is recognised by its index in the model.
        QTRY_VERIFY((row = [&]() -> QQuickItem* {
            for (QQuickItem* item : findItems(m_host->window().contentItem(), "pickRow")) {
                if (item->property("index").toInt() == emilyRow) {
                    return item;
                }
            }
            return nullptr;
        }()));
        clickItem(row);
        QCOMPARE(column(add->chips(), "contactId"), QStringList({kEmilyId}));

        clickItem(findItem(m_host->window().contentItem(), "doneButton"));
        QTRY_COMPARE_WITH_TIMEOUT(toastText(), QStringLiteral("以下用户未能加入群聊：") + emily,
                                  kWait);
        QVERIFY(!add->submitting());
        QCOMPARE(column(add->chips(), "contactId"), QStringList({kEmilyId}));
        // Still both pages: a successful invitation would have closed this one.
        QCOMPARE(pane.depth(), 2);
        QVERIFY(!members.state().memberById(kEmilyId));
    }

    void aGroupIsMadeFromAOneToOneChat()
    {
        Contact anna;
        anna.id = kAnnaId;
        anna.displayName = QStringLiteral("安娜");
        // Opened with the chat's partner already picked, as from a one-to-one chat, so the group
        // could be made without another click.
        auto* state = open<CreateWorkGroupPageState>(
            "CreateWorkGroupPage.qml",
            {{QStringLiteral("initialContacts"), QVariant::fromValue(QList<Contact>{anna})},
             {QStringLiteral("embedded"), true}});
        QVERIFY(state);
        QVERIFY(state->hasPicks());
        // The name is suggested from the picked contact; the user has typed nothing.
        QCOMPARE(state->groupName(), QStringLiteral("安娜"));
        waitForTask(state->submitTask());
        const auto& pages = container().read(desktopDetailPaneProvider).pages();
        // The new group's chat is the only page left, so going back does not lead to the form
        // again.
        QCOMPARE(pages.size(), 1);
        const auto target = pages.first().properties.value("target").value<ChatTarget>();
        QCOMPARE(target.kind, ChatKind::workGroup);
        QCOMPARE(target.title, QStringLiteral("安娜"));
        // The conversation reaches the list through the IM service, possibly after the pane has
        // already opened it.
        QTRY_VERIFY_WITH_TIMEOUT(
            container().read(conversationListProvider).state().find(target.conversationId()),
            kWait);
        QCOMPARE(container()
                     .read(conversationDisplayNamesProvider)
                     .state()
                     .value(target.conversationId()),
                 QStringLiteral("安娜"));
    }

    // The chat's own more button opens chat info in the pane and its to-do banner the to-do
    // page, both embedded and for the chat's group.
    void theChatPageOpensTheInfoAndToDoPages()
    {
        const ChatTarget group = demoGroup();
        DesktopDetailPaneNotifier& pane = container().read(desktopDetailPaneProvider);
        pane.show(chatPanePage(group));
        // The notifier only holds the list of pages. Without the shell nothing draws them, so the
        // test loads the top one itself.
        QQuickItem* chat = showPaneTop();
        QVERIFY(chat);
        QQuickItem* banner = findItem(chat, QStringLiteral("todoBanner"));
        QVERIFY(banner);
        // The banner appears only when the chat has loaded the group's to-dos.
        QTRY_VERIFY_WITH_TIMEOUT(banner->isVisible(), kWait);
        clickItem(banner);
        QCOMPARE(pane.depth(), 2);
        // Entry 0 is the chat itself, entry 1 the page that the click has put on top.
        QCOMPARE(pane.pages().at(1).source, page("GroupTodoPage.qml"));
        QCOMPARE(pane.pages().at(1).properties.value("target").value<ChatTarget>(), group);
        QVERIFY(pane.pages().at(1).properties.value("embedded").toBool());
        auto* todos = showPaneTop()->property("pageState").value<GroupTodoPageState*>();
        QVERIFY(todos);
        QTRY_COMPARE_WITH_TIMEOUT(todos->body(), GroupTodoPageState::Body::List, kWait);

        // Popping changes only the pane's list. The test has to swap the items by hand: hide the
        // to-do page, show the chat loaded before, and note it in m_shown so that the next
        // showPaneTop hides the right one.
        pane.pop();
        m_shown->setVisible(false);
        chat->setVisible(true);
        m_shown = chat;
        QQuickItem* more = findItem(chat, QStringLiteral("moreButton"));
        QVERIFY(more);
        QTRY_VERIFY(more->isVisible());
        clickItem(more);
        QCOMPARE(pane.depth(), 2);
        QCOMPARE(pane.pages().at(1).source, page("ChatInfoPage.qml"));
        QCOMPARE(pane.pages().at(1).properties.value("target").value<ChatTarget>(), group);
        QVERIFY(pane.pages().at(1).properties.value("embedded").toBool());
        auto* info = showPaneTop()->property("pageState").value<ChatInfoPageState*>();
        QVERIFY(info);
        QTRY_COMPARE_WITH_TIMEOUT(info->membersBody(), ChatInfoPageState::MembersBody::Grid, kWait);
    }

    // In the signed-in window the chat's ⋯ button opens chat info in the detail pane, and its
    // "Search chat history" opens the search there too, beside the conversation list, which
    // stays in view; the search's back arrow returns to chat info.
    void theHistorySearchOpensBesideTheConversationList()
    {
        // The host starts 480 wide; the list and the detail pane need room to stand side by side.
        m_host->window().resize(1280, 800);
        // Here the whole shell is loaded, and its own stack shows the pane's pages, so showPaneTop
        // is not used.
        QQuickItem* shell =
            m_host->load(QUrl(QStringLiteral("qrc:/Varmesh/Shell/DesktopShellPage.qml")));
        QVERIFY(shell);
        QVERIFY(m_host->show());
        QQuickItem* list = findItem(shell, QStringLiteral("conversationList"));
        QVERIFY(list);
        QQuickItem* stack = findItem(shell, QStringLiteral("detailStack"));
        QVERIFY(stack);
        // Asked anew at each use, as the top page changes with every click.
        const auto top = [stack] { return stack->property("currentItem").value<QQuickItem*>(); };
        const auto topIs = [&](const char* name) {
            return top() && top()->objectName() == QLatin1String(name) && top()->isVisible();
        };
        // The tiles are children of the list's content item. Those that are not visible are passed
        // over, as a view may keep such items without showing them.
        const auto tileOf = [list](const QString& conversationId) -> QQuickItem* {
            QQuickItem* content = list->property("contentItem").value<QQuickItem*>();
            for (QQuickItem* child : content ? content->childItems() : QList<QQuickItem*>()) {
                if (child->property("conversationId").toString() == conversationId &&
                    child->isVisible()) {
                    return child;
                }
            }
            return nullptr;
        };
        const auto clickInTop = [&](const char* name) {
            QQuickItem* control = nullptr;
            // While the stack slides from one page to the next a click may not reach its button,
            // so the wait also covers the transition. A failed check here leaves only the lambda,
            // but the test still counts as failed.
            QVERIFY(QTest::qWaitFor([&] {
                control = top() ? findItem(top(), QLatin1String(name)) : nullptr;
                return control && control->isVisible() && !stack->property("busy").toBool();
            }));
            clickItem(control);
        };

        QQuickItem* tile = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((tile = tileOf(kAnnaChat.conversationId())), kWait);
        clickItem(tile);
        QTRY_VERIFY_WITH_TIMEOUT(topIs("chatPage"), kWait);
        clickInTop("moreButton");
        QTRY_VERIFY_WITH_TIMEOUT(topIs("chatInfoPage"), kWait);
        // Kept to show below that the search opened inside the pane: a change of route would have
        // changed the location.
        const QString location = container().read(appRouterProvider).location();
        clickInTop("searchRow");
        QTRY_VERIFY_WITH_TIMEOUT(topIs("chatHistorySearchPage"), kWait);
        QCOMPARE(container().read(appRouterProvider).location(), location);
        QQuickItem* search = top();
        QVERIFY(list->isVisible());
        // Both areas are brought into scene coordinates, as each item's own position is relative
        // to its parent.
        const QRectF listArea = list->mapRectToScene(QRectF(0, 0, list->width(), list->height()));
        const QRectF searchArea =
            search->mapRectToScene(QRectF(0, 0, search->width(), search->height()));
        QVERIFY(listArea.width() > 0);
        // The search begins where the list ends or further right, so it covers no part of it.
        QVERIFY2(searchArea.left() >= listArea.right(),
                 qPrintable(QStringLiteral("search from %1, list to %2")
                                .arg(searchArea.left())
                                .arg(listArea.right())));

        clickInTop("backButton");
        QTRY_VERIFY_WITH_TIMEOUT(topIs("chatInfoPage"), kWait);
    }

    // Chat info shows at most 15 members and "View all members" only beyond them; the members
    // page shows every member, with "Remove" only for the owner.
    void theMembersPageShowsEveryMember_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("owner");
        // 15 is the last count that fits, 16 the first beyond it. The third row has the same size
        // without ownership.
        QTest::newRow("15, owner") << 15 << true;
        QTest::newRow("16, owner") << 16 << true;
        QTest::newRow("16, member") << 16 << false;
    }

    void theMembersPageShowsEveryMember()
    {
        QFETCH(int, count);
        QFETCH(bool, owner);
        const ChatTarget group = groupOf(count, owner);
        QVERIFY(!group.id.isEmpty());
        // Everyone may add members, only the owner may remove them, so the grid ends with two
        // action cells or one.
        const int actions = owner ? 2 : 1;
        const QStringList actionKinds = owner ? QStringList({"1", "2"}) : QStringList({"1"});
        DesktopDetailPaneNotifier& pane = container().read(desktopDetailPaneProvider);
        pane.show(chatPanePage(group));
        pane.push(chat_info_pages::chatInfoPanePage(group));
        QQuickItem* infoPage = showPaneTop();
        QVERIFY(infoPage);
        auto* info = infoPage->property("pageState").value<ChatInfoPageState*>();
        // With 16 members the owner sees 15 + 2 = 17 cells, an ordinary member 15 + 1 = 16. The
        // title below still names all 16.
        QTRY_COMPARE_WITH_TIMEOUT(info->cells()->rowCount(), qMin(count, 15) + actions, kWait);
        // What follows the shown members has to be the actions, in this order.
        QCOMPARE(column(info->cells(), "cellKind").mid(qMin(count, 15)), actionKinds);
        QCOMPARE(info->title(), QStringLiteral("聊天信息 (%1)").arg(count));
        QQuickItem* viewAll = findItem(infoPage, QStringLiteral("viewAllButton"));
        QVERIFY(viewAll);
        QTRY_COMPARE(viewAll->isVisible(), count > 15);
        // Without the button there is no way on to the members page.
        if (count <= 15) {
            return;
        }
        clickItem(viewAll);
        // Chat, chat info and now the members page.
        QCOMPARE(pane.depth(), 3);
        QCOMPARE(pane.pages().last().source, page("GroupMembersPage.qml"));
        QVERIFY(pane.pages().last().properties.value("embedded").toBool());

        QQuickItem* membersPage = showPaneTop();
        QVERIFY(membersPage);
        auto* members = membersPage->property("pageState").value<GroupMembersPageState*>();
        QVERIFY(members);
        // No limit here: 16 members and two actions make 18 cells for the owner, 17 for an
        // ordinary member.
        QTRY_COMPARE_WITH_TIMEOUT(members->cells()->rowCount(), count + actions, kWait);
        QCOMPARE(column(members->cells(), "cellKind").mid(count), actionKinds);
        QCOMPARE(members->title(), QStringLiteral("群成员（%1）").arg(count));
        // Counts the items on the page, not the rows of the model: each member has to have a cell
        // of its own, even one far down.
        QTRY_COMPARE(findItems(membersPage, QStringLiteral("memberCell")).size(), count + actions);
    }

    // The member grid is as tall as its rows and the info page scrolls it: the wheel over the
    // grid moves the page at once by a notch's step, and the page stops at its end.
    void theWheelOverTheMemberGridMovesTheInfoPage()
    {
        const ChatTarget group = groupOf(15, true);
        QVERIFY(!group.id.isEmpty());
        DesktopDetailPaneNotifier& pane = container().read(desktopDetailPaneProvider);
        pane.show(chatPanePage(group));
        pane.push(chat_info_pages::chatInfoPanePage(group));
        QQuickItem* infoPage = showPaneTop();
        QVERIFY(infoPage);
        // Made low on purpose, so that the content is taller than the page and there is something
        // to scroll.
        infoPage->setHeight(420);
        QQuickItem* grid = findItem(infoPage, QStringLiteral("memberGrid"));
        QVERIFY(grid);
        // The grid reaches this height only when the members have arrived and their rows are laid
        // out.
        QTRY_VERIFY_WITH_TIMEOUT(grid->isVisible() && grid->height() > 250, kWait);
        // The search starts above the grid, because the grid has a contentY of its own and could
        // be taken for the page's scroller. The type is compared by class name, since Qt does not
        // publish its header.
        QQuickItem* scroller = grid->parentItem();
        while (scroller && !scroller->inherits("QQuickFlickable")) {
            scroller = scroller->parentItem();
        }
        QVERIFY(scroller);
        const auto at = [scroller] { return scroller->property("contentY").toReal(); };
        // At least 200 to scroll leaves room for a full step of 72 from the start and another one
        // back from the end, without either being cut short.
        QTRY_VERIFY(scroller->property("contentHeight").toReal() > scroller->height() + 200);
        // The largest contentY at which the content still fills the page.
        const qreal end = scroller->property("contentHeight").toReal() - scroller->height();
        QCOMPARE(at(), 0);

        // 120 units are one notch of a common wheel; a negative value scrolls down. The position
        // is compared right after the turn, with no waiting, so a slow animation would fail.
        turnWheelOver(grid, QPoint(0, -120));
        QCOMPARE(at(), 72);
        // The grid itself must not have moved, or its first row would slide out of its own frame.
        QCOMPARE(grid->property("contentY").toReal(), 0);
        // Twenty notches ask for 1440 more, meant to run past the end. The check after each of
        // them also catches a page that overshoots and springs back.
        for (int notch = 0; notch < 20; ++notch) {
            turnWheelOver(scroller, QPoint(0, -120));
            QVERIFY(at() <= end);
        }
        QCOMPARE(at(), end);
        // One notch back moves a full step at once: the surplus turns at the end were not saved
        // up.
        turnWheelOver(scroller, QPoint(0, 120));
        QCOMPARE(at(), end - 72);
    }

    void aReportNeedsAReason()
    {
        auto* state = openFor<ChatReportPageState>("ChatReportPage.qml", kAnnaChat);
        QVERIFY(state);
        // openFor does not touch the pane, so the entry is added by hand; only then can the last
        // line see the page close.
        container()
            .read(desktopDetailPaneProvider)
            .push(chat_info_pages::chatReportPanePage(kAnnaChat));
        // Without a reason the call ends in a toast that asks for one, and the page can still be
        // used for the next try.
        waitForTask(state->submitTask());
        QCOMPARE(toastText(), QStringLiteral("请先选择投诉内容"));
        state->selectReason(1);
        // Set by its property name, the way a text field in QML would write it.
        state->setProperty("details", QStringLiteral("  spam links  "));
        waitForTask(state->submitTask());
        QCOMPARE(toastText(), QStringLiteral("投诉已提交，我们会尽快核实处理"));
        // The accepted report has taken its page off the pane, which was the only entry.
        QCOMPARE(container().read(desktopDetailPaneProvider).depth(), 0);
    }
};

// These tests load Qt Quick pages in a window, so they need the full GUI application.
QTEST_MAIN(ChatInfoPagesTest)
#include "tst_chat_info_pages.moc"
