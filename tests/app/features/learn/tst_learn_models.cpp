/*
 * Checks how the learn feature turns backend answers into lists, details, exceptions, icons and
 * card rows, and how a scenario id travels through request paths and routes. A slot with a _data
 * partner runs once per row of that table and fetches its columns by name, with the type they were
 * added with. Helpers build the input and read the card model back through its roles, so the
 * checks see what a view would see. The test class has no fields; every slot builds its own
 * objects and needs no order.
 */
#include "composition/app_router_extra_codec.h"
#include "composition/app_router_redirect.h"
#include "composition/app_routes.h"
#include "core/network/json_decode_error.h"
#include "core/router/app_router.h"
#include "features/learn/data/learn_api_repository.h"
#include "features/learn/models/learn_exception.h"
#include "features/learn/models/learn_scenario_detail.h"
#include "features/learn/models/learn_scenario_list.h"
#include "features/learn/presentation/widgets/learn_scenario_list_model.h"
#include "features/learn/utils/learn_icon.h"
#include "features/learn/utils/learn_scenario_location.h"

#include <QFile>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

namespace {

QJsonObject json(const char* text)
{
    // Text that does not parse gives a null document, whose object is empty. A typo in a row's
    // JSON is therefore read like "{}" instead of being reported.
    return QJsonDocument::fromJson(text).object();
}

// The title is derived from the id ("a" gives "A"), so equal ids produce equal items and two lists
// differ only in which ids they hold and in what order.
QList<LearnScenarioSummary> summaries(const QStringList& ids)
{
    QList<LearnScenarioSummary> items;
    for (const QString& id : ids) {
        items.append({.id = id, .title = id.toUpper(), .iconKey = QString()});
    }
    return items;
}

// Reads through index() and data() in row order, so it shows the model's public state after its
// signals have been sent.
QStringList shownIds(const LearnScenarioListModel& model)
{
    QStringList ids;
    for (int row = 0; row < model.rowCount(); ++row) {
        ids.append(model.data(model.index(row), LearnScenarioListModel::IdRole).toString());
    }
    return ids;
}

} // namespace

// The answers' strict readers, the failure table, the card icons, the card model's matching by
// id and the scenario route's encoding.
class LearnModelsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void theListIsReadStrictly_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<bool>("fails");

        // "b" has sort_order 2 and comes before "a" with 1, yet B, A is expected: the reader keeps
        // the order of the answer and does not sort.
        QTest::newRow("two items, order kept")
            << QByteArray(R"({"items":[{"id":"b","title":"B","icon_key":"cake","sort_order":2,)"
                          R"("phrase_count":8},{"id":"a","title":"A","sort_order":1}]})")
            << QStringList{"B", "A"} << false;
        QTest::newRow("no items") << QByteArray("{}") << QStringList{} << false;
        QTest::newRow("null items") << QByteArray(R"({"items":null})") << QStringList{} << false;
        // JSON has one number type, so a whole value written with a decimal point must still be
        // accepted as an integer.
        QTest::newRow("sort_order 2.0")
            << QByteArray(R"({"items":[{"title":"A","sort_order":2.0}]})") << QStringList{"A"}
            << false;
        QTest::newRow("missing and null fields give empty texts")
            << QByteArray(R"({"items":[{"title":null}]})") << QStringList{""} << false;
        QTest::newRow("sort_order as text")
            << QByteArray(R"({"items":[{"title":"A","sort_order":"2"}]})") << QStringList{} << true;
        QTest::newRow("phrase_count as text")
            << QByteArray(R"({"items":[{"title":"A","phrase_count":"8"}]})") << QStringList{}
            << true;
        QTest::newRow("title as number")
            << QByteArray(R"({"items":[{"title":5}]})") << QStringList{} << true;
        QTest::newRow("items as object")
            << QByteArray(R"({"items":{"id":"a"}})") << QStringList{} << true;
        // One bad entry rejects the whole answer, even though the entry before it is readable.
        QTest::newRow("an item that is not an object")
            << QByteArray(R"({"items":[{"id":"a"},"b"]})") << QStringList{} << true;
    }

    void theListIsReadStrictly()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QStringList, titles);
        QFETCH(bool, fails);
        // Both outcomes are checked. If a malformed answer is accepted, QVERIFY(!fails) stops the
        // row; if a good one is rejected, the catch branch fails it. Only JsonDecodeError counts
        // as a rejection. In failing rows the expected titles are placeholders that are not
        // compared.
        try {
            const LearnScenarioList list = LearnScenarioList::fromJson(json(answer));
            QVERIFY(!fails);
            QStringList read;
            for (const LearnScenarioSummary& item : list.items) {
                read.append(item.title);
            }
            QCOMPARE(read, titles);
        } catch (const JsonDecodeError&) {
            QVERIFY(fails);
        }
    }

    void theDetailIsReadStrictly_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("russian");
        QTest::addColumn<bool>("fails");

        // The second phrase has neither id nor sort_order, so both may be left out without the
        // detail being rejected.
        QTest::newRow("phrases in order")
            << QByteArray(
                   R"({"id":"g","title":"Greetings","icon_key":"waving_hand","sort_order":1,)"
                   R"("phrases":[{"id":"1","chinese":"你好","russian":"Привет","sort_order":1},)"
                   R"({"chinese":"再见","russian":"Пока"}]})")
            << "Greetings" << QStringList{"Привет", "Пока"} << false;
        QTest::newRow("no russian gives empty")
            << QByteArray(R"({"title":"","phrases":[{"chinese":"你好"}]})") << "" << QStringList{""}
            << false;
        QTest::newRow("no phrases")
            << QByteArray(R"({"title":"T"})") << "T" << QStringList{} << false;
        QTest::newRow("id as number")
            << QByteArray(R"({"id":3,"title":"T"})") << "" << QStringList{} << true;
        QTest::newRow("icon_key as list")
            << QByteArray(R"({"icon_key":[],"title":"T"})") << "" << QStringList{} << true;
        QTest::newRow("phrase sort_order as text")
            << QByteArray(R"({"phrases":[{"chinese":"a","sort_order":"1"}]})") << ""
            << QStringList{} << true;
        QTest::newRow("phrase id as number")
            << QByteArray(R"({"phrases":[{"id":1,"chinese":"a"}]})") << "" << QStringList{} << true;
        QTest::newRow("a phrase that is not an object")
            << QByteArray(R"({"phrases":["你好"]})") << "" << QStringList{} << true;
        QTest::newRow("russian as bool")
            << QByteArray(R"({"phrases":[{"russian":true}]})") << "" << QStringList{} << true;
    }

    void theDetailIsReadStrictly()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QString, title);
        QFETCH(QStringList, russian);
        QFETCH(bool, fails);
        try {
            const LearnScenarioDetail detail = LearnScenarioDetail::fromJson(json(answer));
            QVERIFY(!fails);
            QCOMPARE(detail.title, title);
            QStringList read;
            // Phrases are compared as a list, which checks their number and order along with the
            // texts.
            for (const LearnPhrase& phrase : detail.phrases) {
                read.append(phrase.russian);
            }
            QCOMPARE(read, russian);
        } catch (const JsonDecodeError&) {
            QVERIFY(fails);
        }
    }

    // A missing scenario is the one case without a message key: its text is a code of its own and
    // notFound() is true. The other codes give a key for the interface text, with
    // errorRequestFailed as the fallback.
    void backendCodesBecomeKeys_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("notFound");
        QTest::newRow("not found") << "NOT_FOUND"
                                   << "LEARN_SCENARIO_NOT_FOUND" << true;
        QTest::newRow("unauthorized") << "UNAUTHORIZED"
                                      << "errorUnauthorized" << false;
        QTest::newRow("internal") << "INTERNAL_ERROR"
                                  << "errorInternalError" << false;
        QTest::newRow("other") << "HTTP_ERROR"
                               << "errorRequestFailed" << false;
        // Matching is case-sensitive, so the lower-case spelling falls through to the general
        // failure and notFound() stays false.
        QTest::newRow("case counts") << "not_found"
                                     << "errorRequestFailed" << false;
    }

    void backendCodesBecomeKeys()
    {
        QFETCH(QString, code);
        QFETCH(QString, text);
        QFETCH(bool, notFound);
        const LearnException error = LearnApiRepository::mapApiError(code);
        QCOMPARE(error.notFound(), notFound);
        QCOMPARE(error.toString(), text);
        QCOMPARE(error.messageKey().has_value(), !notFound);
    }

    // Keys are compared exactly, and a key without a match, the empty one included, gets the book.
    // The file name can differ from the key, as with health_and_safety and heart_outline.
    void cardIconsMatchTheirKeyExactly_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("icon");
        QTest::newRow("groups") << "groups"
                                << "groups";
        QTest::newRow("Groups: the book") << "Groups"
                                          << "open_book";
        QTest::newRow("health and safety: the heart") << "health_and_safety"
                                                      << "heart_outline";
        QTest::newRow("flight") << "flight_takeoff"
                                << "flight_takeoff";
        QTest::newRow("empty: the book") << ""
                                         << "open_book";
    }

    void cardIconsMatchTheirKeyExactly()
    {
        QFETCH(QString, key);
        QFETCH(QString, icon);
        QCOMPARE(learnIconForKey(key),
                 QUrl(QStringLiteral("qrc:/assets/icons/learn/%1.svg").arg(icon)));
    }

    void everyCardIconIsInTheResources()
    {
        for (const char* key : {"waving_hand", "shopping_bag", "flight_takeoff", "groups",
                                "health_and_safety", "sports_soccer", "cake", "school", ""}) {
            // QFile opens resources under ":/", not "qrc:/". Dropping the first three characters
            // turns "qrc:/assets/icons/learn/groups.svg" into ":/assets/icons/learn/groups.svg".
            const QString path = learnIconForKey(QLatin1String(key)).toString().mid(3);
            QVERIFY2(QFile::exists(path), qPrintable(path));
        }
        for (const QUrl& panel :
             {learn_icon::openBook(), learn_icon::cloudOff(), learn_icon::searchOff()}) {
            QVERIFY(QFile::exists(panel.toString().mid(3)));
        }
    }

    // Inserted and removed count rows, while moved counts signals. The numbers pin down how the
    // model gets from one list to the next, not just where it ends.
    void theCardModelFollowsNewListsById_data()
    {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<int>("inserted");
        QTest::addColumn<int>("removed");
        QTest::addColumn<int>("moved");
        QTest::newRow("first load") << QStringList{} << QStringList{"a", "b", "c"} << 3 << 0 << 0;
        QTest::newRow("same list") << QStringList{"a", "b"} << QStringList{"a", "b"} << 0 << 0 << 0;
        // One withdrawn card costs a move and a removal. The counts fit c moving ahead of b,
        // giving a c b, and b then being removed from the end.
        QTest::newRow("one withdrawn")
            << QStringList{"a", "b", "c"} << QStringList{"a", "c"} << 0 << 1 << 1;
        QTest::newRow("reordered")
            << QStringList{"a", "b", "c"} << QStringList{"c", "a", "b"} << 0 << 0 << 1;
        QTest::newRow("one added in the middle")
            << QStringList{"a", "c"} << QStringList{"a", "b", "c"} << 1 << 0 << 0;
        // An old row can serve only one new row. From a a b, moving b to the front gives b a a;
        // the first a stays, the second b has no old row left and is inserted, and the remaining a
        // fits the end: one move, one insertion, no removal.
        QTest::newRow("duplicate ids from the backend")
            << QStringList{"a", "a", "b"} << QStringList{"b", "a", "b", "a"} << 1 << 0 << 1;
        QTest::newRow("emptied") << QStringList{"a", "b"} << QStringList{} << 0 << 2 << 0;
    }

    void theCardModelFollowsNewListsById()
    {
        QFETCH(QStringList, before);
        QFETCH(QStringList, after);
        QFETCH(int, inserted);
        QFETCH(int, removed);
        QFETCH(int, moved);
        LearnScenarioListModel model;
        // The first list is set before the spies exist, so only the signals of the second call are
        // counted.
        model.setItems(summaries(before));
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        QSignalSpy inserts(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy removes(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy moves(&model, &QAbstractItemModel::rowsMoved);
        model.setItems(summaries(after));
        QCOMPARE(shownIds(model), after);
        // A reset would also end with the right ids, but it makes views drop their rows and lose
        // the cards' identity, so it is ruled out separately.
        QCOMPARE(resets.count(), 0);
        int insertedRows = 0;
        // The signal carries parent, first and last, with last inclusive. First 0 and last 2
        // therefore mean 3 rows, and the sum does not depend on how the model groups its
        // insertions.
        for (const QList<QVariant>& signal : inserts) {
            insertedRows += signal[2].toInt() - signal[1].toInt() + 1;
        }
        int removedRows = 0;
        for (const QList<QVariant>& signal : removes) {
            removedRows += signal[2].toInt() - signal[1].toInt() + 1;
        }
        QCOMPARE(insertedRows, inserted);
        QCOMPARE(removedRows, removed);
        QCOMPARE(moves.count(), moved);
    }

    // The ids stay the same and only the middle title differs, so the model has to compare
    // contents as well as ids and report row 1 in a single dataChanged.
    void aChangedTitleChangesOnlyItsCard()
    {
        LearnScenarioListModel model;
        model.setItems(summaries({"a", "b", "c"}));
        QList<LearnScenarioSummary> renamed = summaries({"a", "b", "c"});
        renamed[1].title = QStringLiteral("Б");
        QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
        model.setItems(renamed);
        QCOMPARE(changes.count(), 1);
        QCOMPARE(changes.first()[0].toModelIndex().row(), 1);
        QCOMPARE(model.data(model.index(1), LearnScenarioListModel::TitleRole).toString(),
                 QStringLiteral("Б"));
    }

    // An id must fill exactly one path segment. A raw slash would split it, and a raw "?" or "#"
    // would end the path, so they become %2F, %3F and %23. Dots stay as they are, since without
    // slashes around them they cannot climb up the path. Chinese characters are encoded byte by
    // byte from UTF-8, three bytes each here.
    void scenarioIdsStayOneSegment_data()
    {
        QTest::addColumn<QString>("scenarioId");
        QTest::addColumn<QString>("requestPath");
        QTest::newRow("plain") << "greetings"
                               << "/learn/scenarios/greetings";
        QTest::newRow("slash and dots") << "../../users/me"
                                        << "/learn/scenarios/..%2F..%2Fusers%2Fme";
        QTest::newRow("query and fragment") << "a?b#c"
                                            << "/learn/scenarios/a%3Fb%23c";
        QTest::newRow("Chinese") << "问候"
                                 << "/learn/scenarios/%E9%97%AE%E5%80%99";
    }

    void scenarioIdsStayOneSegment()
    {
        QFETCH(QString, scenarioId);
        QFETCH(QString, requestPath);
        QCOMPARE(LearnApiRepository::scenarioPath(scenarioId), requestPath);

        // The router hands the page the id it was given, whatever it holds.
        AppRouter router(appRoutes(), app_router_redirect::forStatus(AuthStatus::authenticated),
                         app_router_extra_codec::codec());
        // This is the round trip: the location carries the id encoded, and the page must get it
        // back decoded. For "../../users/me" an unencoded slash would add segments and the
        // scenario route would no longer match.
        router.go(learnScenarioLocation(scenarioId));
        const RoutePage page = router.rootNavigator()->pages().last();
        QCOMPARE(page.source, QUrl(QStringLiteral("qrc:/Varmesh/Learn/LearnScenarioPage.qml")));
        QCOMPARE(page.properties.value("scenarioId").toString(), scenarioId);
        QCOMPARE(page.properties.value("embedded").toBool(), false);
        QCOMPARE(router.branchIndex(), 1);
    }
};

// Runs with a QCoreApplication only, since no slot creates a window or QML item. The .moc include
// below is needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(LearnModelsTest)
#include "tst_learn_models.moc"
