/*
 * Checks the two id ranges that meet at kChatIdLimit. Texts go through friendRequestId and must
 * come out between that limit and the qint32 maximum, while nextChatId is stepped from a table of
 * current and expected values that stay below the limit.
 */
#include "core/notifications/notification_ids.h"

#include <QTest>

#include <limits>

using namespace notification_ids;

// Chat and friend-request notifications share one facility: their ids must never meet.
class TestNotificationIds : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void friendRequestIds_data()
    {
        QTest::addColumn<QString>("requestId");
        QTest::newRow("empty") << QString();
        QTest::newRow("backend id") << QStringLiteral("fr_demo_emily_anna");
        QTest::newRow("uuid") << QStringLiteral("7f3c2a9e-51b4-4c1e-9d0a-2b6e8f4c7a13");
        QTest::newRow("non-latin") << QStringLiteral("请求-Запрос");
        QTest::newRow("long") << QString(5000, QLatin1Char('z'));
    }

    void friendRequestIds()
    {
        QFETCH(QString, requestId);
        const int id = friendRequestId(requestId);
        QVERIFY(id >= kChatIdLimit);
        QVERIFY(id <= std::numeric_limits<qint32>::max());
        // The second call gets another QString object, so the id must come from the text and not
        // from the object.
        QCOMPARE(friendRequestId(QString(requestId)), id);
    }

    void friendRequestIdsDependOnTheWholeText()
    {
        // Fixed values: the id of a request is the same in every run.
        QCOMPARE(friendRequestId(QStringLiteral("fr_1")), friendRequestId(QStringLiteral("fr_1")));
        QVERIFY(friendRequestId(QStringLiteral("fr_1")) != friendRequestId(QStringLiteral("fr_2")));
        // The same letters in another order must differ; a plain sum of the characters would fail
        // here.
        QVERIFY(friendRequestId(QStringLiteral("ab")) != friendRequestId(QStringLiteral("ba")));
        // 2166136261 holds 2^30 twice and leaves 18652613. The remainder is taken unsigned because
        // the constant lies above the int maximum.
        QCOMPARE(friendRequestId(QString()), kChatIdLimit + int(2166136261u % (1u << 30)));
    }

    void chatIdsStayBelowTheFriendRequestRange_data()
    {
        QTest::addColumn<int>("current");
        QTest::addColumn<int>("next");
        QTest::newRow("first") << 0 << 1;
        QTest::newRow("counting") << 41 << 42;
        // kChatIdLimit itself belongs to the friend requests, so the step from one below it
        // returns to 0.
        QTest::newRow("last below the bound wraps") << kChatIdLimit - 1 << 0;
        QTest::newRow("out of range starts again") << -5 << 0;
    }

    void chatIdsStayBelowTheFriendRequestRange()
    {
        QFETCH(int, current);
        QFETCH(int, next);
        QCOMPARE(nextChatId(current), next);
    }
};

QTEST_MAIN(TestNotificationIds)
#include "tst_notification_ids.moc"
