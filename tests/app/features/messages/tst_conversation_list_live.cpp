// The conversation list between real desktop programs through the local server: each has its own
// session, IM connection (the WebSocket SDK client), preference store and list.

#include "conversation_test_app.h"
#include "core/l10n/app_localizations.h"
#include "features/conversation/models/chat_target.h"
#include "features/messages/data/conversation_display_cache.h"
#include "features/messages/data/conversation_list_cache.h"
#include "features/messages/data/conversation_notification_repository.h"
#include "features/messages/data/conversation_pin_repository.h"
#include "features/messages/data/conversation_read_state_repository.h"
#include "features/messages/data/manual_unread_mark_storage.h"
#include "features/messages/presentation/models/conversation_list_model.h"
#include "features/messages/providers/conversation_actions.h"
#include "features/messages/providers/conversation_display_names_notifier.h"
#include "features/messages/providers/conversation_group_avatars_notifier.h"
#include "features/messages/providers/conversation_peer_profiles_notifier.h"
#include "features/messages/providers/messages_tab_unread_count_notifier.h"
#include "features/messages/utils/conversation_preview.h"
#include "features/messages/utils/conversation_time.h"
#include "im/conversation_manager.h"
#include "im/group_manager.h"
#include "im/message_manager.h"
#include "localserver/testing/test_server.h"
#include "sdk/im/future_wait.h"

#include <QAbstractItemModelTester>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

constexpr int kWait = 20000;

ChatTarget c2c(const QString& userId)
{
    return ChatTarget{ChatKind::c2c, userId, userId};
}

im::MessageRecord sendText(ConversationTestApp& from, const QString& to, const QString& text,
                           const QString& groupId = {})
{
    im::SendOptions options;
    options.receiverUserId = to;
    options.groupId = groupId;
    auto& messages = from.sdk().messageManager();
    const auto sent =
        im::testing::await(messages.postMessage(*messages.makeTextMessage(text).data, options));
    if (!sent.ok()) {
        qWarning("send failed: %d %s", sent.code, qPrintable(sent.desc));
        return {};
    }
    return *sent.data;
}

QString createGroup(ConversationTestApp& owner, const QString& member)
{
    im::CreateGroupParams params;
    params.initialMembers.append({member, im::member_role::kOrdinary});
    const auto created = im::testing::await(owner.sdk().groupManager().createGroup(params));
    return created.ok() && created.data ? *created.data : QString();
}

// The user's stored titles, peer profiles and group avatars, one text.
QString displayCaches(TempPreferenceStore& preferences, const QString& userId)
{
    QString text;
    for (const QString& prefix :
         {ConversationDisplayCache::kDisplayNamesKey, ConversationDisplayCache::kPeerProfilesKey,
          ConversationDisplayCache::kGroupAvatarsKey}) {
        text += preferences.store()
                    .getString(ConversationDisplayCache::keyFor(prefix, userId))
                    .value_or(QString());
    }
    return text;
}

// The conversation ids of a user's stored list cache.
QStringList cachedIds(TempPreferenceStore& preferences, const QString& userId)
{
    const auto text = preferences.store().getString(ConversationListCache::keyFor(userId));
    QStringList ids;
    if (!text) {
        return ids;
    }
    for (const QJsonValue& value : QJsonDocument::fromJson(text->toUtf8()).array()) {
        ids.append(QString::number(value[QStringLiteral("conv_type")].toInt()) + u':' +
                   value[QStringLiteral("conv_id")].toString());
    }
    return ids;
}

} // namespace

class TestConversationListLive : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_server = std::make_unique<localserver::TestServer>();
        QVERIFY2(m_server->isRunning(), qPrintable(m_server->errorString()));
    }

    void cleanup() { m_server.reset(); }

    void incomingMessageMovesTheConversationToTheTop()
    {
        TempPreferenceStore annaPrefs, wangPrefs, emilyPrefs;
        InMemorySecureStore annaSecrets, wangSecrets, emilySecrets;
        ConversationTestApp anna(m_server->baseUrl(), annaPrefs, annaSecrets);
        ConversationTestApp wang(m_server->baseUrl(), wangPrefs, wangSecrets);
        ConversationTestApp emily(m_server->baseUrl(), emilyPrefs, emilySecrets);
        anna.signIn(ConversationTestApp::kAnnaPhone);
        wang.signIn(ConversationTestApp::kWangPhone);
        emily.signIn(ConversationTestApp::kEmilyPhone);

        sendText(wang, ConversationTestApp::kAnnaId, QStringLiteral("first"));
        QTest::qWait(1100);
        sendText(emily, ConversationTestApp::kAnnaId, QStringLiteral("second"));
        const QStringList twoRows{QStringLiteral("c2c_u1000003"), QStringLiteral("c2c_u1000001")};
        QTRY_COMPARE_WITH_TIMEOUT(anna.ids(), twoRows, kWait);

        ConversationListModel model(anna.container);
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        QSignalSpy moves(&model, &QAbstractItemModel::rowsMoved);
        QCOMPARE(model.rowCount(), 2);

        QTest::qWait(1100);
        const im::MessageRecord sent =
            sendText(wang, ConversationTestApp::kAnnaId, QStringLiteral("  hello Anna  "));
        QVERIFY(!sent.msgID.isEmpty());
        const QStringList moved{QStringLiteral("c2c_u1000001"), QStringLiteral("c2c_u1000003")};
        QTRY_COMPARE_WITH_TIMEOUT(anna.ids(), moved, kWait);

        const ConversationPtr top = anna.listState().conversations.first();
        QCOMPARE(top->unreadCount, 2);
        const auto& ru = AppLocalizations::of(AppLocalizations::Language::ru);
        QCOMPARE(buildConversationPreview(*top, ru), QStringLiteral("hello Anna"));
        QCOMPARE(resolveConversationTimestamp(*top), std::optional<qint64>(sent.timestamp));
        QCOMPARE(formatConversationTime(ru, QStringLiteral("ru"), sent.timestamp),
                 QDateTime::fromSecsSinceEpoch(sent.timestamp).toString(QStringLiteral("HH:mm")));
        QCOMPARE(anna.container.read(messagesTabUnreadCountProvider).count(), 3);

        // The model moved the row; it did not start over.
        QCOMPARE(resets.size(), 0);
        QCOMPARE(moves.size(), 1);
        const QModelIndex first = model.index(0);
        QCOMPARE(first.data(ConversationListModel::ConversationIdRole).toString(),
                 QStringLiteral("c2c_u1000001"));
        QCOMPARE(first.data(ConversationListModel::UnreadCountRole).toInt(), 2);
        QCOMPARE(first.data(ConversationListModel::PreviewRole).toString(),
                 QStringLiteral("hello Anna"));
    }

    void pinMuteAndUnreadMarkSurviveARestart()
    {
        TempPreferenceStore annaPrefs, wangPrefs, emilyPrefs;
        InMemorySecureStore annaSecrets, wangSecrets, emilySecrets;
        {
            ConversationTestApp wang(m_server->baseUrl(), wangPrefs, wangSecrets);
            ConversationTestApp emily(m_server->baseUrl(), emilyPrefs, emilySecrets);
            wang.signIn(ConversationTestApp::kWangPhone);
            emily.signIn(ConversationTestApp::kEmilyPhone);
            sendText(wang, ConversationTestApp::kAnnaId, QStringLiteral("from Wang"));
            QTest::qWait(1100);
            sendText(emily, ConversationTestApp::kAnnaId, QStringLiteral("from Emily"));
        }
        {
            ConversationTestApp anna(m_server->baseUrl(), annaPrefs, annaSecrets);
            anna.signIn(ConversationTestApp::kAnnaPhone);
            QTRY_COMPARE_WITH_TIMEOUT(anna.listState().conversations.size(), 2, kWait);
            auto& list = anna.list();
            auto& container = anna.container;

            QVERIFY(waitForTask(
                setConversationPinned(list, container.read(conversationPinRepositoryProvider), true,
                                      false, c2c(ConversationTestApp::kWangId))));
            QVERIFY(waitForTask(setConversationMuted(
                list, true, container.read(conversationNotificationRepositoryProvider), false,
                c2c(ConversationTestApp::kEmilyId))));
            QVERIFY(waitForTask(
                setConversationReadMarked(list, anna.marks(), false, 1,
                                          container.read(conversationReadStateRepositoryProvider),
                                          c2c(ConversationTestApp::kWangId))));
            QVERIFY(waitForTask(setConversationUnreadMarked(list, anna.marks(),
                                                            c2c(ConversationTestApp::kWangId))));

            // The service has them.
            auto& conversations = anna.sdk().conversationManager();
            const auto wangRow =
                im::testing::await(conversations.fetchConversation(QStringLiteral("c2c_u1000001")));
            QVERIFY(wangRow.ok());
            QVERIFY(wangRow.data->isPinned);
            QCOMPARE(wangRow.data->unreadCount, 0);
            QVERIFY(waitForTask(container.read(conversationNotificationRepositoryProvider)
                                    .isMuted(c2c(ConversationTestApp::kEmilyId))));
            QVERIFY(waitForTask(container.read(conversationPinRepositoryProvider)
                                    .isPinned(c2c(ConversationTestApp::kWangId))));
            // Let the debounced cache save run.
            QTRY_VERIFY_WITH_TIMEOUT(!cachedIds(annaPrefs, ConversationTestApp::kAnnaId).isEmpty(),
                                     kWait);
            QTest::qWait(ConversationListNotifier::kSaveDelayMs * 2);
        }

        // The restart shows the cached list before the IM connection is up.
        ConversationTestApp anna(m_server->baseUrl(), annaPrefs, annaSecrets);
        QList<ImConnectionStatus> connectionWhenShown;
        auto recorder = anna.container.listen(conversationListProvider, [&] {
            if (connectionWhenShown.isEmpty() && !anna.listState().conversations.isEmpty()) {
                connectionWhenShown.append(anna.imStatus());
            }
        });
        anna.list();
        QVERIFY(anna.settle());
        QTRY_COMPARE_WITH_TIMEOUT(connectionWhenShown.size(), 1, kWait);
        QVERIFY(connectionWhenShown.first() != ImConnectionStatus::connected);

        QTRY_COMPARE_WITH_TIMEOUT(anna.imStatus(), ImConnectionStatus::connected, kWait);
        QTRY_COMPARE_WITH_TIMEOUT(anna.listState().status, ConversationListStatus::ready, kWait);
        QTRY_VERIFY_WITH_TIMEOUT(anna.listState().find(QStringLiteral("c2c_u1000001")), kWait);
        const ConversationPtr wang = anna.listState().find(QStringLiteral("c2c_u1000001"));
        const ConversationPtr emily = anna.listState().find(QStringLiteral("c2c_u1000003"));
        QVERIFY(wang && emily);
        QVERIFY(wang->isPinned);
        QCOMPARE(anna.ids().first(), QStringLiteral("c2c_u1000001"));
        QCOMPARE(wang->unreadCount, 1);
        QVERIFY(anna.marks().state().contains(QStringLiteral("c2c_u1000001")));
        QCOMPARE(emily->recvOpt, 2);
        // Muted and marked by hand: Emily's message does not count, Wang's mark does.
        QCOMPARE(anna.container.read(messagesTabUnreadCountProvider).count(), 1);
    }

    void theNextUserFindsNoTraceOfTheFirst()
    {
        TempPreferenceStore sharedPrefs, wangPrefs;
        InMemorySecureStore sharedSecrets, wangSecrets;
        ConversationTestApp wang(m_server->baseUrl(), wangPrefs, wangSecrets);
        wang.signIn(ConversationTestApp::kWangPhone);

        ConversationTestApp desktop(m_server->baseUrl(), sharedPrefs, sharedSecrets);
        // Read at each use: the holders belong to the session, and each session has its own.
        const auto names = [&]() -> ConversationDisplayNamesNotifier& {
            return desktop.container.read(conversationDisplayNamesProvider);
        };
        const auto peers = [&]() -> ConversationPeerProfilesNotifier& {
            return desktop.container.read(conversationPeerProfilesProvider);
        };
        const auto avatars = [&]() -> ConversationGroupAvatarsNotifier& {
            return desktop.container.read(conversationGroupAvatarsProvider);
        };
        desktop.signIn(ConversationTestApp::kAnnaPhone);
        sendText(wang, ConversationTestApp::kAnnaId, QStringLiteral("for Anna"));
        const QString groupId = createGroup(wang, ConversationTestApp::kAnnaId);
        QVERIFY(!groupId.isEmpty());
        sendText(wang, {}, QStringLiteral("team of Anna"), groupId);
        const QString teamId = QStringLiteral("group_") + groupId;
        QTRY_VERIFY_WITH_TIMEOUT(cachedIds(sharedPrefs, ConversationTestApp::kAnnaId)
                                     .contains(QStringLiteral("1:u1000001")),
                                 kWait);
        // Anna's titles, peer profiles and group members are held and stored.
        QTRY_VERIFY_WITH_TIMEOUT(names().state().contains(teamId) &&
                                     avatars().state().contains(teamId) &&
                                     peers().state().contains(QStringLiteral("c2c_u1000001")),
                                 kWait);
        QTRY_VERIFY_WITH_TIMEOUT(
            displayCaches(sharedPrefs, ConversationTestApp::kAnnaId).contains(groupId), kWait);

        // A change whose save is still pending when Anna signs out.
        desktop.list().patchPinned(QStringLiteral("c2c_u1000001"), true);
        waitForTask(desktop.auth().signOut());
        QVERIFY(desktop.listState().conversations.isEmpty());
        QTest::qWait(ConversationListNotifier::kSaveDelayMs * 3);
        QVERIFY(!sharedPrefs.store().contains(
            ConversationListCache::keyFor(ConversationTestApp::kAnnaId)));

        // Emily signs in on the same desktop; a message reaches her.
        waitForTask(desktop.auth().loginWithPassword(ConversationTestApp::kEmilyPhone,
                                                     QStringLiteral("Varmesh123")));
        QTRY_COMPARE_WITH_TIMEOUT(desktop.imStatus(), ImConnectionStatus::connected, kWait);
        sendText(wang, ConversationTestApp::kEmilyId, QStringLiteral("for Emily"));
        QTRY_VERIFY_WITH_TIMEOUT(desktop.listState().find(QStringLiteral("c2c_u1000001")), kWait);
        QTRY_COMPARE_WITH_TIMEOUT(cachedIds(sharedPrefs, ConversationTestApp::kEmilyId),
                                  QStringList{QStringLiteral("1:u1000001")}, kWait);
        QTest::qWait(ConversationListNotifier::kSaveDelayMs * 2);
        QVERIFY(!sharedPrefs.store().contains(
            ConversationListCache::keyFor(ConversationTestApp::kAnnaId)));
        QVERIFY(displayCaches(sharedPrefs, ConversationTestApp::kAnnaId).isEmpty());
        // Emily's holders hold her peer Wang and nothing of Anna's group, in memory or stored.
        QTRY_VERIFY_WITH_TIMEOUT(peers().state().contains(QStringLiteral("c2c_u1000001")), kWait);
        QTRY_VERIFY_WITH_TIMEOUT(
            displayCaches(sharedPrefs, ConversationTestApp::kEmilyId).contains(u"c2c_u1000001"),
            kWait);
        QVERIFY(!names().state().contains(teamId));
        QVERIFY(!avatars().state().contains(teamId));
        QCOMPARE(peers().state().size(), 1);
        QVERIFY(!displayCaches(sharedPrefs, ConversationTestApp::kEmilyId).contains(groupId));
        // Emily's conversation with Wang is hers, not Anna's: only her own message is in it.
        const ConversationPtr row = desktop.listState().find(QStringLiteral("c2c_u1000001"));
        QCOMPARE(row->lastMessage->elem<im::TextElem>()->text, QStringLiteral("for Emily"));
        QVERIFY(!row->isPinned);
    }

private:
    std::unique_ptr<localserver::TestServer> m_server;
};

QTEST_MAIN(TestConversationListLive)
#include "tst_conversation_list_live.moc"
