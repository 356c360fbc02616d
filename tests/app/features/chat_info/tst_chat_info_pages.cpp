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
#include "features/chat/presentation/chat_side_pages.h"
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
#include "localserver/testing/test_server.h"
#include "shared/widgets/app_toast.h"
#include "support/qml_host.h"
#include "support/wait_for_task.h"

#include <QAbstractItemModel>
#include <QPointer>
#include <QQmlComponent>
#include <QQuickItem>
#include <QTest>

#include <memory>
#include <utility>

namespace {

constexpr int kWait = 20000;
const QString kWangPhone = QStringLiteral("+8613800138001");
const QString kWangId = QStringLiteral("u1000001");
const QString kAnnaId = QStringLiteral("u1000002");
const QString kEmilyId = QStringLiteral("u1000003");
const ChatTarget kAnnaChat{ChatKind::c2c, kAnnaId, QStringLiteral("Анна")};

QUrl page(const char* file)
{
    return QUrl(QStringLiteral("qrc:/Varmesh/ChatInfo/") + QLatin1String(file));
}

QString toastText()
{
    QQuickItem* view = AppToast::instance().currentView();
    QQuickItem* message = view ? findItem(view, QStringLiteral("toastMessage")) : nullptr;
    return message ? message->property("text").toString() : QString();
}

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

class ChatInfoPagesTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<localserver::TestServer> m_server;
    FakePackageInfo m_packageInfo{QStringLiteral("1.0.0"), QStringLiteral("1")};
    im::InitOptions m_imOptions;
    std::unique_ptr<QmlHost> m_host;

    ProviderContainer& container() { return m_host->container(); }

    void signIn(const QString& phone)
    {
        AuthNotifier& auth = container().read(authProvider);
        QTRY_VERIFY_WITH_TIMEOUT(auth.state().status() != AuthStatus::loading, kWait);
        container().read(conversationListProvider);
        waitForTask(auth.loginWithPassword(phone, QStringLiteral("Varmesh123")));
        QCOMPARE(auth.state().status(), AuthStatus::authenticated);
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
            if (!conversation->groupID.isEmpty()) {
                return ChatTarget{ChatKind::workGroup, conversation->groupID,
                                  conversation->showName};
            }
        }
        return {};
    }

    template <class State> State* open(const char* file, const QVariantMap& properties)
    {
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
        return item->property("pageState").value<State*>();
    }

    template <class State> State* openFor(const char* file, const ChatTarget& target)
    {
        return open<State>(file, {{QStringLiteral("target"), QVariant::fromValue(target)},
                                  {QStringLiteral("embedded"), true}});
    }

private Q_SLOTS:
    void initTestCase() { CapturedLog::install(); }

    void init()
    {
        m_server =
            std::make_unique<localserver::TestServer>(QJsonObject{{"demo_conversations", true}});
        QVERIFY2(m_server->isRunning(), qPrintable(m_server->errorString()));
        useApiBaseUrl(m_server->baseUrl().toString());
        m_host = std::make_unique<QmlHost>(QSize(480, 900));
        m_imOptions.serviceUrl = imServiceUrlFor(m_server->baseUrl());
        container().overrideWithValue(packageInfoProvider,
                                      static_cast<PackageInfo*>(&m_packageInfo));
        container().overrideWithValue(imInitOptionsProvider, &m_imOptions);
        NotificationPermissionPrefs(m_host->preferences()).recordDeclined();
        container().read(localeProvider).setLocale(QLocale(QStringLiteral("zh_CN")));
        signIn(kWangPhone);
    }

    void cleanup()
    {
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
        QTRY_COMPARE_WITH_TIMEOUT(state->partnerName(), QStringLiteral("安娜"), kWait);
        QTRY_COMPARE_WITH_TIMEOUT(state->blockStatus(), ChatInfoPageState::BlockStatus::Known,
                                  kWait);
        QVERIFY(!state->blocked());

        QCoro::Task<void> pinning = state->setPinnedTask(true);
        QVERIFY(state->pinned());
        QVERIFY(state->pinBusy());
        waitForTask(std::move(pinning));
        QVERIFY(!state->pinBusy());
        QVERIFY(state->pinned());
        const ConversationPtr entry =
            container().read(conversationListProvider).state().find(kAnnaChat.conversationId());
        QVERIFY(entry && entry->isPinned);

        // Without the service every change fails.
        m_server.reset();
        QCoro::Task<void> muting = state->setMutedTask(true);
        QVERIFY(state->muteBusy());
        waitForTask(std::move(muting));
        QVERIFY(!state->muteBusy());
        QVERIFY(!state->muted());
        QCOMPARE(toastText(), QStringLiteral("即时通讯服务暂不可用"));
        waitForTask(state->setPinnedTask(false));
        QVERIFY(!state->pinBusy());
        QVERIFY(state->pinned());
        QVERIFY(container()
                    .read(conversationListProvider)
                    .state()
                    .find(kAnnaChat.conversationId())
                    ->isPinned);

        // The blacklist cannot be read either: the switch waits for a read that works.
        state->reloadBlockStatus();
        QTRY_COMPARE_WITH_TIMEOUT(state->blockStatus(), ChatInfoPageState::BlockStatus::Failed,
                                  kWait);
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
        for (const auto& [locale, text] : languages) {
            container().read(localeProvider).setLocale(QLocale(QString::fromLatin1(locale)));
            QTRY_COMPARE(label->property("text").toString(), text);
            QTRY_VERIFY2(!label->property("truncated").toBool(), locale);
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
        QCOMPARE(todos->rowCount(), 3);
        QCOMPARE(state->title(), QStringLiteral("待办 (3)"));
        const QStringList ids = column(todos, "todoId");
        GroupTodoNotifier& holder = container().read(groupTodoProvider(group.conversationId()));

        // Completing and deleting through the page.
        waitForTask(state->completeTask(ids.at(0)));
        QCOMPARE(column(todos, "completed").at(0), QStringLiteral("true"));
        waitForTask(state->removeTask(ids.at(1), false));
        QCOMPARE(todos->rowCount(), 2);
        QCOMPARE(state->title(), QStringLiteral("待办 (2)"));

        // A swipe whose delete fails brings the card back with the error.
        m_server.reset();
        const QString swiped = ids.at(0);
        QCoro::Task<void> removing = state->removeTask(swiped, true);
        QCOMPARE(column(todos, "swipedAway").at(0), QStringLiteral("true"));
        waitForTask(std::move(removing));
        QCOMPARE(todos->rowCount(), 2);
        QCOMPARE(column(todos, "todoId").at(0), swiped);
        QCOMPARE(column(todos, "swipedAway").at(0), QStringLiteral("false"));
        QTRY_COMPARE_WITH_TIMEOUT(toastText(), QStringLiteral("请求失败，请稍后重试"), kWait);
        QVERIFY(!holder.state().errorKey);
        QList<QQuickItem*> cards =
            findItems(m_host->window().contentItem(), QStringLiteral("todoCard"));
        QTRY_VERIFY(std::any_of(cards.begin(), cards.end(), [&](QQuickItem* card) {
            return card->property("todoId").toString() == swiped && card->isVisible() &&
                   card->height() > 0;
        }));
    }

    void theOwnerSeesTheWholeGridAndRenames()
    {
        const ChatTarget group = demoGroup();
        auto* info = openFor<ChatInfoPageState>("ChatInfoPage.qml", group);
        QVERIFY(info);
        QTRY_COMPARE_WITH_TIMEOUT(info->membersBody(), ChatInfoPageState::MembersBody::Grid, kWait);
        QTRY_COMPARE_WITH_TIMEOUT(info->cells()->rowCount(), 5, kWait);
        QCOMPARE(column(info->cells(), "cellKind"), QStringList({"0", "0", "0", "1", "2"}));
        QCOMPARE(info->title(), QStringLiteral("聊天信息 (3)"));
        QVERIFY(!info->showViewAll());

        waitForTask(info->saveGroupName(QStringLiteral("  ")));
        waitForTask(info->saveGroupName(QStringLiteral("周末口语角")));
        QVERIFY(!info->nameSaving());
        QCOMPARE(info->groupName(), QStringLiteral("周末口语角"));
        // One character over the rule: the service refuses it and the name stays.
        waitForTask(info->saveGroupName(QString(31, u'x')));
        QVERIFY(!info->nameSaving());
        QCOMPARE(info->groupName(), QStringLiteral("周末口语角"));
        QCOMPARE(toastText(), QStringLiteral("修改群聊名称失败，请稍后重试"));
    }

    void theOwnerRemovesAndInvites()
    {
        const ChatTarget group = demoGroup();
        auto* remove = openFor<RemoveGroupMemberPageState>("RemoveGroupMemberPage.qml", group);
        QVERIFY(remove);
        remove->enter();
        QTRY_COMPARE_WITH_TIMEOUT(column(remove->members(), "userId"),
                                  QStringList({kAnnaId, kEmilyId}), kWait);
        waitForTask(remove->removeConfirmed(kEmilyId));
        QCOMPARE(column(remove->members(), "userId"), QStringList({kAnnaId}));

        auto* add = openFor<AddGroupMemberPageState>("AddGroupMemberPage.qml", group);
        QVERIFY(add);
        add->enter();
        QTRY_COMPARE_WITH_TIMEOUT(add->contactsBody(), AddGroupMemberPageState::ContactsBody::List,
                                  kWait);
        // Anna is a member: listed without a mark; Emily may be picked.
        const QStringList listed = column(add->contacts(), "contactId");
        const int annaRow = static_cast<int>(listed.indexOf(kAnnaId));
        const int emilyRow = static_cast<int>(listed.indexOf(kEmilyId));
        QVERIFY(annaRow >= 0 && emilyRow >= 0);
        QCOMPARE(column(add->contacts(), "selectable").at(annaRow), QStringLiteral("false"));
        QCOMPARE(column(add->contacts(), "selectable").at(emilyRow), QStringLiteral("true"));
        add->toggleContact(annaRow);
        QVERIFY(!add->hasPicks());
        add->toggleContact(emilyRow);
        QCOMPARE(column(add->chips(), "contactId"), QStringList({kEmilyId}));
        waitForTask(add->submitTask());
        QVERIFY(!add->submitting());
        QTRY_COMPARE_WITH_TIMEOUT(column(remove->members(), "userId"),
                                  QStringList({kAnnaId, kEmilyId}), kWait);
    }

    void aGroupIsMadeFromAOneToOneChat()
    {
        Contact anna;
        anna.id = kAnnaId;
        anna.displayName = QStringLiteral("安娜");
        auto* state = open<CreateWorkGroupPageState>(
            "CreateWorkGroupPage.qml",
            {{QStringLiteral("initialContacts"), QVariant::fromValue(QList<Contact>{anna})},
             {QStringLiteral("embedded"), true}});
        QVERIFY(state);
        QVERIFY(state->hasPicks());
        QCOMPARE(state->groupName(), QStringLiteral("安娜"));
        waitForTask(state->submitTask());
        const auto& pages = container().read(desktopDetailPaneProvider).pages();
        QCOMPARE(pages.size(), 1);
        const auto target = pages.first().properties.value("target").value<ChatTarget>();
        QCOMPARE(target.kind, ChatKind::workGroup);
        QCOMPARE(target.title, QStringLiteral("安娜"));
        QTRY_VERIFY_WITH_TIMEOUT(
            container().read(conversationListProvider).state().find(target.conversationId()),
            kWait);
        QCOMPARE(container()
                     .read(conversationDisplayNamesProvider)
                     .state()
                     .value(target.conversationId()),
                 QStringLiteral("安娜"));
    }

    // The chat page's more button and to-do banner open these pages through its side pages.
    void theChatPageOpensTheInfoAndToDoPages()
    {
        QVERIFY(chat_side_pages::isBuilt(chat_side_pages::kChatInfoPage));
        QVERIFY(chat_side_pages::isBuilt(chat_side_pages::kGroupTodoPage));
        const ChatTarget group = demoGroup();
        DesktopDetailPaneNotifier& pane = container().read(desktopDetailPaneProvider);
        pane.push(chat_side_pages::chatInfo(group));
        pane.push(chat_side_pages::groupTodo(group));
        QCOMPARE(pane.pages().at(0).source, page("ChatInfoPage.qml"));
        QCOMPARE(pane.pages().at(1).source, page("GroupTodoPage.qml"));
        QCOMPARE(pane.pages().at(1).properties.value("target").value<ChatTarget>(), group);
        QVERIFY(pane.pages().at(1).properties.value("embedded").toBool());
    }

    void aReportNeedsAReason()
    {
        auto* state = openFor<ChatReportPageState>("ChatReportPage.qml", kAnnaChat);
        QVERIFY(state);
        container()
            .read(desktopDetailPaneProvider)
            .push(chat_info_pages::chatReportPanePage(kAnnaChat));
        waitForTask(state->submitTask());
        QCOMPARE(toastText(), QStringLiteral("请先选择投诉内容"));
        state->selectReason(1);
        state->setProperty("details", QStringLiteral("  spam links  "));
        waitForTask(state->submitTask());
        QCOMPARE(toastText(), QStringLiteral("投诉已提交，我们会尽快核实处理"));
        QCOMPARE(container().read(desktopDetailPaneProvider).depth(), 0);
    }
};

QTEST_MAIN(ChatInfoPagesTest)
#include "tst_chat_info_pages.moc"
