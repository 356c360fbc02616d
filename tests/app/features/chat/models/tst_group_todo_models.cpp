/*
 * Checks how the to-do list answer is decoded and which values a to-do state derives from its
 * items. Two tables feed JSON text through QJsonDocument into GroupTodoListResult::fromApiJson:
 * one compares the ids and counts that come out, the other expects a JsonDecodeError. The last
 * test fills a GroupTodoState by hand and needs no JSON.
 */
#include "core/network/json_decode_error.h"
#include "features/chat/models/group_todo_list_result.h"
#include "features/chat/models/group_todo_state.h"

#include <QJsonDocument>
#include <QTest>

namespace {

// %2 stands without quotes, so item() must fill it with the bare word true or false.
const char* const kItem = R"({"id":"t%1","created_at":"2026-05-01T08:30:00Z","is_completed":%2})";

QString item(int id, bool completed)
{
    return QString::fromLatin1(kItem).arg(id).arg(completed ? "true" : "false");
}

} // namespace

// The list answer of the to-do backend and the values derived from a to-do state.
class GroupTodoModelsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void listAnswers_data()
    {
        QTest::addColumn<QString>("data");
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<qint64>("activeCount");

        // Total 9 for two items shows that a given count wins over counting the list.
        QTest::newRow("counts given")
            << QStringLiteral(R"({"items":[%1,%2],"total":9,"active_count":4,)"
                              R"("conversation_id":"group_g1"})")
                   .arg(item(1, false), item(2, true))
            << QStringList({"t1", "t2"}) << qint64(9) << qint64(4);
        // Three items, of which t2 is completed: total 3, active 2.
        QTest::newRow("counts missing are counted")
            << QStringLiteral(R"({"items":[%1,%2,%3]})")
                   .arg(item(1, false), item(2, true), item(3, false))
            << QStringList({"t1", "t2", "t3"}) << qint64(3) << qint64(2);
        // 3.9 must become 3; rounding would give 4.
        QTest::newRow("fractional counts are cut")
            << QStringLiteral(R"({"items":[],"total":3.9,"active_count":1.2})") << QStringList()
            << qint64(3) << qint64(1);
        // The counts are taken after the skipping: four members, one object, so total 1.
        QTest::newRow("members that are no objects are skipped")
            << QStringLiteral(R"({"items":[1,"t",null,%1]})").arg(item(5, false))
            << QStringList({"t5"}) << qint64(1) << qint64(1);
        QTest::newRow("items that are no list give none")
            << QStringLiteral(R"({"items":{"id":"t1"}})") << QStringList() << qint64(0)
            << qint64(0);
    }

    void listAnswers()
    {
        QFETCH(QString, data);
        const auto result =
            GroupTodoListResult::fromApiJson(QJsonDocument::fromJson(data.toUtf8()).object());
        QStringList ids;
        for (const GroupTodoItem& todo : result.items) {
            ids.append(todo.id);
        }
        QTEST(ids, "ids");
        QTEST(result.total, "total");
        QTEST(result.activeCount, "activeCount");
    }

    // Each row is valid JSON: text that QJsonDocument cannot parse would reach fromApiJson as an
    // empty object and test something else.
    void unreadableListAnswers_data()
    {
        QTest::addColumn<QString>("data");
        QTest::newRow("item without time") << R"({"items":[{"id":"t1"}]})";
        QTest::newRow("item with a time that is none")
            << R"({"items":[{"id":"t1","created_at":"tomorrow"}]})";
        QTest::newRow("item with numeric id")
            << R"({"items":[{"id":1,"created_at":"2026-05-01T08:30:00Z"}]})";
        QTest::newRow("total as text") << R"({"items":[],"total":"3"})";
        QTest::newRow("active count as flag") << R"({"items":[],"active_count":true})";
    }

    void unreadableListAnswers()
    {
        QFETCH(QString, data);
        QVERIFY_THROWS_EXCEPTION(
            JsonDecodeError,
            GroupTodoListResult::fromApiJson(QJsonDocument::fromJson(data.toUtf8()).object()));
    }

    void derivedValues()
    {
        GroupTodoState state;
        QCOMPARE(state.totalCount(), 0);
        QCOMPARE(state.bannerPreview(), std::nullopt);
        // The completed item comes first, so a preview that just took the first item would give
        // "done" instead of "open".
        for (const auto& [id, completed] :
             {std::pair{"done", true}, std::pair{"open", false}, std::pair{"later", false}}) {
            GroupTodoItem todo;
            todo.id = QString::fromLatin1(id);
            todo.isCompleted = completed;
            state.items.append(todo);
        }
        QCOMPARE(state.totalCount(), 3);
        QCOMPARE(state.bannerPreview()->id, QStringLiteral("open"));
        QCOMPARE(GroupTodoState::countActive(state.items), 2);
        // A set total wins over the three items held; until this line the size of the list was the
        // answer.
        state.total = 7;
        QCOMPARE(state.totalCount(), 7);
    }
};

QTEST_GUILESS_MAIN(GroupTodoModelsTest)
#include "tst_group_todo_models.moc"
