// The conversation list holder, its caches, the actions and the list model, with the real
// session and IM connection against the local server and the in-memory fake IM SDK, whose events
// and failures the tests drive.

#include "conversation_test_app.h"
#include "features/chat/providers/active_chat_notifier.h"
#include "features/chat/providers/chat_notifier.h"
#include "features/conversation/models/chat_target.h"
#include "features/messages/data/conversation_list_cache.h"
#include "features/messages/data/conversation_notification_repository.h"
#include "features/messages/data/conversation_pin_repository.h"
#include "features/messages/data/conversation_read_state_repository.h"
#include "features/messages/data/manual_unread_mark_storage.h"
#include "features/messages/presentation/models/conversation_list_model.h"
#include "features/messages/presentation/models/conversation_rows_model.h"
#include "features/messages/providers/conversation_actions.h"
#include "features/messages/providers/messages_tab_unread_count_notifier.h"
#include "features/messages/utils/conversation_list_changes.h"
#include "features/messages/utils/conversation_order.h"
#include "im/fake_im_sdk.h"
#include "localserver/testing/test_server.h"

#include <QAbstractItemModelTester>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

constexpr int kWait = 20000;
const QString kAnnaId = ConversationTestApp::kAnnaId;

im::ConversationRecord c2cRow(const QString& userId, qint64 activeTime, int unread = 0,
                              bool pinned = false)
{
    im::ConversationRecord row;
    row.conversationID = im::c2cConversationId(userId);
    row.type = im::ConversationType::C2c;
    row.userID = userId;
    row.activeTime = activeTime;
    row.unreadCount = unread;
    row.isPinned = pinned;
    return row;
}

im::ConversationRecord groupRow(const QString& groupId, qint64 activeTime, int unread = 0)
{
    im::ConversationRecord row;
    row.conversationID = im::groupConversationId(groupId);
    row.type = im::ConversationType::Group;
    row.groupID = groupId;
    row.groupType = QStringLiteral("Work");
    row.activeTime = activeTime;
    row.unreadCount = unread;
    return row;
}

ChatTarget c2c(const QString& userId)
{
    return ChatTarget{ChatKind::c2c, userId, userId};
}

ChatTarget group(const QString& groupId)
{
    return ChatTarget{ChatKind::workGroup, groupId, groupId};
}

QList<ConversationPtr> shared(const QList<im::ConversationRecord>& records)
{
    QList<ConversationPtr> result;
    for (const auto& record : records) {
        result.append(std::make_shared<const im::ConversationRecord>(record));
    }
    return result;
}

QStringList idsOf(const QList<ConversationPtr>& list)
{
    QStringList ids;
    for (const auto& record : list) {
        ids.append(record->conversationID);
    }
    return ids;
}

} // namespace

class TestConversationList : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_server = std::make_unique<localserver::TestServer>();
        QVERIFY2(m_server->isRunning(), qPrintable(m_server->errorString()));
        m_sdk = std::make_unique<im::FakeImSdk>();
        m_prefs = std::make_unique<TempPreferenceStore>();
        m_secrets = std::make_unique<InMemorySecureStore>();
    }

    void cleanup()
    {
        m_app.reset();
        m_sdk.reset();
        m_server.reset();
    }

    void mergeOrder_data()
    {
        QTest::addColumn<QList<im::ConversationRecord>>("current");
        QTest::addColumn<QList<im::ConversationRecord>>("batch");
        QTest::addColumn<QStringList>("expected");

        const QList<im::ConversationRecord> three{c2cRow("a", 30), c2cRow("b", 20),
                                                  c2cRow("c", 10)};
        QTest::newRow("change moves to the top")
            << three << QList{c2cRow("c", 40)} << QStringList{"c2c_c", "c2c_a", "c2c_b"};
        QTest::newRow("new joins in order")
            << three << QList{c2cRow("d", 15)} << QStringList{"c2c_a", "c2c_b", "c2c_d", "c2c_c"};
        QTest::newRow("pinned before newer unpinned")
            << three << QList{c2cRow("c", 1, 0, true)} << QStringList{"c2c_c", "c2c_a", "c2c_b"};
        QTest::newRow("no time after timed ones")
            << three << QList{c2cRow("b", 0)} << QStringList{"c2c_a", "c2c_c", "c2c_b"};
        QTest::newRow("later record of an id wins")
            << three << QList{c2cRow("a", 50), c2cRow("a", 5)}
            << QStringList{"c2c_b", "c2c_c", "c2c_a"};
        QTest::newRow("two pinned by time")
            << QList{c2cRow("a", 30, 0, true), c2cRow("b", 20)} << QList{c2cRow("c", 40, 0, true)}
            << QStringList{"c2c_c", "c2c_a", "c2c_b"};
        QList<im::ConversationRecord> many;
        for (int i = 0; i < 12; ++i) {
            many.append(c2cRow(QString::number(i), 100 + i));
        }
        QTest::newRow("large batch sorts")
            << three << many
            << QStringList{"c2c_11", "c2c_10", "c2c_9", "c2c_8", "c2c_7", "c2c_6", "c2c_5", "c2c_4",
                           "c2c_3",  "c2c_2",  "c2c_1", "c2c_0", "c2c_a", "c2c_b", "c2c_c"};
    }

    void mergeOrder()
    {
        QFETCH(QList<im::ConversationRecord>, current);
        QFETCH(QList<im::ConversationRecord>, batch);
        QFETCH(QStringList, expected);
        QCOMPARE(idsOf(mergeConversations(shared(current), shared(batch))), expected);
    }

    // The holders that follow the list look only at what this returns: a record it leaves out
    // would never get its peer's profile.
    void recordsNotInTheLastListAreAllFound_data()
    {
        QTest::addColumn<QList<im::ConversationRecord>>("batch");
        QTest::addColumn<int>("reported");

        const auto changed = [](const QList<int>& rows, qint64 from) {
            QList<im::ConversationRecord> batch;
            for (const int row : rows) {
                batch.append(c2cRow(QString::number(row), from++));
            }
            return batch;
        };
        QList<int> burst;
        for (int row = 5; row < 100; row += 10) {
            burst.append(row);
        }
        QList<int> run;
        for (int row = 30; row < 60; ++row) {
            run.append(row);
        }
        QList<int> all;
        for (int row = 99; row >= 0; --row) {
            all.append(row);
        }
        QTest::newRow("one change moves to the top") << changed({60}, 5000) << 1;
        QTest::newRow("the newest changes in place") << changed({99}, 5000) << 1;
        QTest::newRow("the oldest changes in place") << changed({0}, 1) << 1;
        QTest::newRow("a new conversation") << QList{c2cRow("new", 1050)} << 1;
        QTest::newRow("a burst across the list") << changed(burst, 5000) << 10;
        QTest::newRow("a run longer than a glance ahead") << changed(run, 5000) << -1;
        QTest::newRow("every row in reverse") << changed(all, 5000) << -1;
    }

    void recordsNotInTheLastListAreAllFound()
    {
        QFETCH(QList<im::ConversationRecord>, batch);
        QFETCH(int, reported);
        QList<im::ConversationRecord> rows;
        for (int row = 0; row < 100; ++row) {
            rows.append(c2cRow(QString::number(row), 1000 + row));
        }
        QList<ConversationPtr> before = shared(rows);
        sortConversations(before);
        const QList<ConversationPtr> after = mergeConversations(before, shared(batch));
        const QList<ConversationPtr> found = recordsNotIn(before, after);
        for (const ConversationPtr& record : after) {
            QVERIFY2(before.contains(record) || found.contains(record),
                     qPrintable(record->conversationID));
        }
        if (reported >= 0) {
            QCOMPARE(found.size(), reported);
        }
    }

    void connectLoadsThePageAndFollowsChanges()
    {
        m_sdk->seedConversations({c2cRow("u1", 10, 2), groupRow("g1", 20, 1)});
        signIn();
        QCOMPARE(app().ids(), (QStringList{"group_g1", "c2c_u1"}));
        QCOMPARE(m_sdk->callCount(QStringLiteral("fetchConversationPage")), 1);

        m_sdk->raiseConversationsChanged({c2cRow("u1", 30, 3)});
        QTRY_COMPARE(app().ids(), (QStringList{"c2c_u1", "group_g1"}));
        QCOMPARE(unreadTotal(), 4);

        // A deleted id that is not listed changes nothing but the status.
        m_sdk->raiseServerSyncFailed();
        QTRY_COMPARE(app().listState().status, ConversationListStatus::error);
        m_sdk->raiseConversationsDeleted({QStringLiteral("c2c_nobody")});
        QTRY_COMPARE(app().listState().status, ConversationListStatus::ready);
        QCOMPARE(app().ids().size(), 2);

        // Muted conversations add nothing to the tab's total.
        auto muted = c2cRow("u1", 30, 7);
        muted.recvOpt = 2;
        m_sdk->raiseConversationsChanged({muted});
        QTRY_COMPARE(unreadTotal(), 1);
    }

    void recordsWithMissingFieldsDoNotBreakTheList()
    {
        signIn();
        im::ConversationRecord bare;
        im::ConversationRecord onlyId;
        onlyId.conversationID = QStringLiteral("c2c_x");
        onlyId.unreadCount = -4;
        m_sdk->raiseNewConversations({bare, onlyId, bare});
        QTRY_COMPARE(app().ids().size(), 2);
        ConversationListModel model(app().container);
        QCOMPARE(model.rowCount(), 2);
        for (int row = 0; row < 2; ++row) {
            for (int role : model.roleNames().keys()) {
                model.index(row).data(role);
            }
        }
        QCOMPARE(unreadTotal(), 0);
    }

    void theOpenChatIsClearedOnce()
    {
        signIn();
        app().container.read(activeChatProvider).setActive(c2c(QStringLiteral("u1")));
        m_sdk->raiseConversationsChanged({c2cRow("u1", 10, 3)});
        QTRY_VERIFY(app().listState().find(QStringLiteral("c2c_u1")));
        QCOMPARE(app().listState().find(QStringLiteral("c2c_u1"))->unreadCount, 0);
        QTRY_COMPARE(m_sdk->callCount(QStringLiteral("clearUnreadCount")), 1);

        m_sdk->raiseConversationsChanged({c2cRow("u1", 11, 0)});
        QTRY_COMPARE(app().listState().find(QStringLiteral("c2c_u1"))->activeTime, 11);
        QTest::qWait(50);
        QCOMPARE(m_sdk->callCount(QStringLiteral("clearUnreadCount")), 1);
    }

    void handSetMarksShowOneOnlyWithoutRealUnread()
    {
        signIn();
        waitForTask(app().marks().mark(QStringLiteral("c2c_u1")));
        waitForTask(app().marks().mark(QStringLiteral("c2c_u2")));
        m_sdk->raiseConversationsChanged({c2cRow("u1", 10, 0), c2cRow("u2", 20, 5)});
        QTRY_COMPARE(app().ids().size(), 2);
        QCOMPARE(app().listState().find(QStringLiteral("c2c_u1"))->unreadCount, 1);
        QCOMPARE(app().listState().find(QStringLiteral("c2c_u2"))->unreadCount, 5);
        QCOMPARE(m_prefs->store().getStringList(ManualUnreadMarkStorage::keyFor(kAnnaId)),
                 (QStringList{"c2c_u1", "c2c_u2"}));

        // Marking again writes nothing; unmarking what is not marked does nothing.
        m_prefs->store().remove(ManualUnreadMarkStorage::keyFor(kAnnaId));
        waitForTask(app().marks().mark(QStringLiteral("c2c_u1")));
        waitForTask(app().marks().unmark(QStringLiteral("c2c_u9")));
        QVERIFY(!m_prefs->store().contains(ManualUnreadMarkStorage::keyFor(kAnnaId)));
    }

    void aChatTheUserReadsLosesItsHandSetMark()
    {
        signIn();
        waitForTask(app().marks().mark(QStringLiteral("c2c_u1")));
        m_sdk->raiseConversationsChanged({c2cRow("u1", 10, 0)});
        QTRY_COMPARE(app().ids().size(), 1);
        QCOMPARE(app().listState().find(QStringLiteral("c2c_u1"))->unreadCount, 1);

        // The chat marks itself read as it comes in front, as the chat page makes it.
        app().container.read(chatProvider(c2c(QStringLiteral("u1"))));
        app().container.read(activeChatProvider).setActive(c2c(QStringLiteral("u1")));
        QTRY_COMPARE(app().listState().find(QStringLiteral("c2c_u1"))->unreadCount, 0);
        QTRY_COMPARE(m_prefs->store()
                         .getStringList(ManualUnreadMarkStorage::keyFor(kAnnaId))
                         .value_or(QStringList()),
                     QStringList());
    }

    void losingTheConnectionEmptiesAndReconnectingReloads()
    {
        m_sdk->seedConversations({c2cRow("u1", 10)});
        signIn();
        QCOMPARE(app().ids(), QStringList{"c2c_u1"});
        m_sdk->raiseKickedOffline();
        QTRY_COMPARE(app().listState().status, ConversationListStatus::initial);
        QVERIFY(app().listState().conversations.isEmpty());
        QCOMPARE(unreadTotal(), 0);

        m_sdk->seedConversations({c2cRow("u1", 10), c2cRow("u2", 20)});
        waitForTask(app().container.read(imConnectionProvider).connect(true));
        QTRY_COMPARE(app().ids(), (QStringList{"c2c_u2", "c2c_u1"}));
        QCOMPARE(m_sdk->callCount(QStringLiteral("fetchConversationPage")), 2);
    }

    void loadMoreOnlyWhenItMay()
    {
        QList<im::ConversationRecord> rows;
        for (int i = 0; i < 150; ++i) {
            rows.append(c2cRow(QStringLiteral("p%1").arg(i), 1000 - i));
        }
        m_sdk->seedConversations(rows);
        signIn();
        QCOMPARE(app().ids().size(), 100);
        QVERIFY(app().listState().hasMore);

        ConversationListModel model(app().container);
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        QSignalSpy inserts(&model, &QAbstractItemModel::rowsInserted);
        QVERIFY(model.canFetchMore({}));
        model.fetchMore({});
        // A second request while one is out does nothing.
        waitForTask(app().list().loadMore());
        QTRY_COMPARE(model.rowCount(), 150);
        QCOMPARE(m_sdk->callCount(QStringLiteral("fetchConversationPage")), 2);
        QVERIFY(!app().listState().hasMore);
        QVERIFY(!model.canFetchMore({}));
        waitForTask(app().list().loadMore());
        QCOMPARE(m_sdk->callCount(QStringLiteral("fetchConversationPage")), 2);
        QCOMPARE(resets.size(), 0);
        QCOMPARE(inserts.size(), 1);

        // Saved: the first 100 of the sorted list.
        QTRY_VERIFY(m_prefs->store().contains(ConversationListCache::keyFor(kAnnaId)));
        const auto cached =
            waitForTask(app().container.read(conversationListCacheProvider).read(kAnnaId));
        QCOMPARE(cached.size(), 100);
        QCOMPARE(cached.first().conversationID, QStringLiteral("c2c_p0"));
    }

    void failedPagesKeepTheList()
    {
        m_sdk->seedConversations({c2cRow("u1", 10)});
        signIn();
        m_sdk->failCall(QStringLiteral("fetchConversationPage"), 6014, QStringLiteral("offline"));
        waitForTask(app().list().refresh());
        QCOMPARE(app().listState().status, ConversationListStatus::error);
        QCOMPARE(app().listState().errorKey,
                 std::optional<QString>(QStringLiteral("errorImUnavailable")));
        QCOMPARE(app().ids(), QStringList{"c2c_u1"});
        waitForTask(app().list().refresh());
        QCOMPARE(app().listState().status, ConversationListStatus::ready);
        QVERIFY(!app().listState().errorKey);
    }

    void modelFollowsEveryChange_data()
    {
        QTest::addColumn<QString>("query");
        QTest::newRow("every conversation") << QString();
        // The page's rows, searched: the filter is the model's own, so rows still move.
        QTest::newRow("searched rows") << QStringLiteral(" M1");
    }

    void modelFollowsEveryChange()
    {
        QFETCH(QString, query);
        QList<im::ConversationRecord> rows;
        for (int i = 0; i < 40; ++i) {
            rows.append(c2cRow(QStringLiteral("m%1").arg(i), 100 + i, i % 3));
        }
        m_sdk->seedConversations(rows);
        signIn();
        ConversationRowsModel searched(app().container);
        ConversationListModel plain(app().container);
        ConversationListModel& model = query.isEmpty() ? plain : searched;
        searched.setQuery(query);
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        QSignalSpy layouts(&model, &QAbstractItemModel::layoutChanged);
        auto* random = QRandomGenerator::global();
        for (int step = 0; step < 120; ++step) {
            const QString id = QStringLiteral("m%1").arg(random->bounded(50));
            switch (random->bounded(5)) {
            case 0:
                m_sdk->raiseConversationsDeleted({im::c2cConversationId(id)});
                break;
            case 1:
                app().list().patchPinned(im::c2cConversationId(id), random->bounded(2) == 1);
                break;
            case 2:
                app().list().patchUnreadCount(im::c2cConversationId(id), random->bounded(4));
                break;
            default:
                m_sdk->raiseConversationsChanged(
                    {c2cRow(id, random->bounded(300), random->bounded(3)),
                     c2cRow(QStringLiteral("m%1").arg(random->bounded(50)), random->bounded(300))});
            }
            QCoreApplication::processEvents();
            QStringList shown;
            for (int row = 0; row < model.rowCount(); ++row) {
                const ConversationPtr record = model.conversationAt(row);
                QCOMPARE(model.index(row).data(ConversationListModel::UnreadCountRole).toInt(),
                         record->unreadCount);
                shown.append(record->conversationID);
            }
            QStringList expected;
            for (const ConversationPtr& record : app().listState().conversations) {
                if (query.isEmpty() ||
                    searched.tileTitle(*record).toLower().contains(query.trimmed().toLower())) {
                    expected.append(record->conversationID);
                }
            }
            QCOMPARE(shown, expected);
        }
        QVERIFY(model.rowCount() > 0);
        QCOMPARE(resets.size(), 0);
        QCOMPARE(layouts.size(), 0);
    }

    void cacheEntries_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<bool>("kept");

        QTest::newRow("object instead of array")
            << R"({"conv_type":1,"conv_id":"u1"})" << QStringList() << false;
        QTest::newRow("truncated") << R"([{"conv_type":1,"conv_id":"u1")" << QStringList() << false;
        QTest::newRow("element not an object") << R"([[1,2]])" << QStringList() << false;
        QTest::newRow("wrong field type")
            << R"([{"conv_type":1,"conv_id":"u1","conv_unread_num":"3"}])" << QStringList()
            << false;
        QTest::newRow("last message of the wrong type")
            << R"([{"conv_type":1,"conv_id":"u1","conv_last_msg":{"message_elem_array":5}}])"
            << QStringList() << false;
        QTest::newRow("good")
            << R"([{"conv_type":2,"conv_id":"g1","conv_group_type":"Work"},{"conv_type":1,"conv_id":"u1","conv_last_msg":{"message_elem_array":[{"elem_type":1,"text_elem_text":"hi"}]}}])"
            << QStringList{"group_g1", "c2c_u1"} << true;
    }

    void cacheEntries()
    {
        QFETCH(QString, stored);
        QFETCH(QStringList, ids);
        QFETCH(bool, kept);
        const QString key = ConversationListCache::keyFor(QStringLiteral("u7"));
        m_prefs->store().setString(key, stored);
        ConversationListCache cache(m_prefs->store());
        const auto read = waitForTask(cache.read(QStringLiteral("u7")));
        QStringList readIds;
        for (const auto& record : read) {
            readIds.append(record.conversationID);
        }
        QCOMPARE(readIds, ids);
        QCOMPARE(m_prefs->store().contains(key), kept);
    }

    void cacheReadsGroupTypesAndOptions()
    {
        ConversationListCache cache(m_prefs->store());
        m_prefs->store().setString(
            ConversationListCache::keyFor(QStringLiteral("u7")),
            QStringLiteral(
                R"([{"conv_type":2,"conv_id":"g1","conv_group_type":"Work"},)"
                R"({"conv_type":2,"conv_id":"g2","conv_group_type":"Bogus","conv_recv_opt":9},)"
                R"({"conv_type":1,"conv_id":"u1","conv_recv_opt":null}])"));
        const auto read = waitForTask(cache.read(QStringLiteral("u7")));
        QCOMPARE(read.size(), 3);
        QCOMPARE(read.at(0).groupType, QStringLiteral("Work"));
        QCOMPARE(read.at(1).groupType, QStringLiteral("Public"));
        QCOMPARE(read.at(1).recvOpt, 0);
        QCOMPARE(read.at(2).recvOpt, 0);
    }

    void restoreFillsOnlyAnEmptyListAndClearedCachesStayClosed()
    {
        ConversationListCache cache(m_prefs->store());
        waitForTask(cache.save(kAnnaId, {c2cRow("cached", 5, 2)}));
        signIn();
        // The connection's page replaced the restored list.
        QCOMPARE(app().ids(), QStringList());
        m_sdk->raiseNewConversations({c2cRow("live", 50)});
        QTRY_COMPARE(app().ids(), QStringList{"c2c_live"});

        // A save still pending at sign-out writes nothing.
        app().list().patchPinned(QStringLiteral("c2c_live"), true);
        waitForTask(app().auth().signOut());
        QTest::qWait(ConversationListNotifier::kSaveDelayMs * 2);
        QVERIFY(!m_prefs->store().contains(ConversationListCache::keyFor(kAnnaId)));
    }

    void actionsRestoreTheListWhenTheyFail_data()
    {
        QTest::addColumn<QString>("op");
        QTest::addColumn<int>("code");
        QTest::newRow("service refuses") << "setConversationPinned" << 6014;
        QTest::newRow("answer dropped") << "setConversationPinned" << -2;
    }

    void actionsRestoreTheListWhenTheyFail()
    {
        QFETCH(QString, op);
        QFETCH(int, code);
        m_sdk->seedConversations({c2cRow("u1", 10), c2cRow("u2", 20)});
        signIn();
        auto& pins = app().container.read(conversationPinRepositoryProvider);
        m_sdk->failCall(op, code, QStringLiteral("refused"));
        QCoro::Task<bool> pinning =
            setConversationPinned(app().list(), pins, true, false, c2c(QStringLiteral("u1")));
        // Shown at once, before the service answers.
        QCOMPARE(app().ids(), (QStringList{"c2c_u1", "c2c_u2"}));
        QVERIFY(!waitForTask(std::move(pinning)));
        QCOMPARE(app().ids(), (QStringList{"c2c_u2", "c2c_u1"}));
        QVERIFY(!app().listState().find(QStringLiteral("c2c_u1"))->isPinned);

        QVERIFY(waitForTask(
            setConversationPinned(app().list(), pins, true, false, c2c(QStringLiteral("u1")))));
        QCOMPARE(app().ids(), (QStringList{"c2c_u1", "c2c_u2"}));
        QVERIFY(waitForTask(pins.isPinned(c2c(QStringLiteral("u1")))));
    }

    void muteSetsTheReceiveOptionOfPeerOrGroup()
    {
        m_sdk->seedConversations({c2cRow("u1", 10), groupRow("g1", 20)});
        signIn();
        auto& notifications = app().container.read(conversationNotificationRepositoryProvider);
        QVERIFY(waitForTask(setConversationMuted(app().list(), true, notifications, false,
                                                 c2c(QStringLiteral("u1")))));
        QCOMPARE(m_sdk->state().c2cReceiveOptions.value(QStringLiteral("u1")), 2);
        QVERIFY(waitForTask(notifications.isMuted(c2c(QStringLiteral("u1")))));
        QVERIFY(waitForTask(setConversationMuted(app().list(), true, notifications, false,
                                                 group(QStringLiteral("g1")))));
        QCOMPARE(app().listState().find(QStringLiteral("group_g1"))->recvOpt, 2);
        QVERIFY(waitForTask(notifications.isMuted(group(QStringLiteral("g1")))));
        QVERIFY(waitForTask(setConversationMuted(app().list(), false, notifications, true,
                                                 c2c(QStringLiteral("u1")))));
        QCOMPARE(m_sdk->state().c2cReceiveOptions.value(QStringLiteral("u1")), 0);

        m_sdk->failCall(QStringLiteral("setGroupReceiveOption"), 10007, QStringLiteral("no"));
        QVERIFY(!waitForTask(setConversationMuted(app().list(), false, notifications, true,
                                                  group(QStringLiteral("g1")))));
        QCOMPARE(app().listState().find(QStringLiteral("group_g1"))->recvOpt, 2);

        // No answer reads as not muted.
        m_sdk->failCall(QStringLiteral("fetchC2cReceiveOptions"), 6014, QStringLiteral("no"));
        QVERIFY(!waitForTask(notifications.isMuted(c2c(QStringLiteral("u9")))));
    }

    void markReadAndUnread()
    {
        m_sdk->seedConversations({c2cRow("u1", 10, 0)});
        signIn();
        auto& reads = app().container.read(conversationReadStateRepositoryProvider);
        QVERIFY(waitForTask(
            setConversationUnreadMarked(app().list(), app().marks(), c2c(QStringLiteral("u1")))));
        QCOMPARE(app().listState().find(QStringLiteral("c2c_u1"))->unreadCount, 1);
        QVERIFY(app().marks().state().contains(QStringLiteral("c2c_u1")));

        // A refused mark-read puts the mark and the count back.
        m_sdk->failCall(QStringLiteral("clearUnreadCount"), 6014, QStringLiteral("offline"));
        QVERIFY(!waitForTask(setConversationReadMarked(app().list(), app().marks(), true, 1, reads,
                                                       c2c(QStringLiteral("u1")))));
        QCOMPARE(app().listState().find(QStringLiteral("c2c_u1"))->unreadCount, 1);
        QVERIFY(app().marks().state().contains(QStringLiteral("c2c_u1")));
        QCOMPARE(m_prefs->store().getStringList(ManualUnreadMarkStorage::keyFor(kAnnaId)),
                 QStringList{"c2c_u1"});

        const qint64 before = QDateTime::currentSecsSinceEpoch();
        QVERIFY(waitForTask(setConversationReadMarked(app().list(), app().marks(), true, 1, reads,
                                                      c2c(QStringLiteral("u1")))));
        QCOMPARE(app().listState().find(QStringLiteral("c2c_u1"))->unreadCount, 0);
        QVERIFY(app().marks().state().isEmpty());
        const auto cleared = m_sdk->state().clearedUnread;
        QVERIFY(!cleared.isEmpty());
        QCOMPARE(cleared.last().conversationID, QStringLiteral("c2c_u1"));
        QVERIFY(cleared.last().cleanTimestamp >= before);
        QCOMPARE(cleared.last().cleanSequence, 0);
    }

private:
    ConversationTestApp& app() { return *m_app; }
    int unreadTotal() { return app().container.read(messagesTabUnreadCountProvider).count(); }

    void signIn()
    {
        m_app = std::make_unique<ConversationTestApp>(m_server->baseUrl(), *m_prefs, *m_secrets,
                                                      m_sdk.get());
        m_app->signIn(ConversationTestApp::kAnnaPhone);
    }

    std::unique_ptr<localserver::TestServer> m_server;
    std::unique_ptr<im::FakeImSdk> m_sdk;
    std::unique_ptr<TempPreferenceStore> m_prefs;
    std::unique_ptr<InMemorySecureStore> m_secrets;
    std::unique_ptr<ConversationTestApp> m_app;
};

QTEST_MAIN(TestConversationList)
#include "tst_conversation_list.moc"
