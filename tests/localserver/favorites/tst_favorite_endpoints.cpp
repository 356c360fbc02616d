// The favourites area over HTTP: each user's own list, what a favourite keeps, the refusals and
// their codes, search and kind filters, paging that neither repeats nor skips while favourites
// are added, a message kept once, and persistence.
#include "localserver/accounts/account_fixture.h"
#include "localserver/favorites/favorite_endpoints.h"
#include "support/endpoint_test_bench.h"

#include <QJsonArray>
#include <QUrlQuery>

using namespace localserver;
using namespace account_fixture;

namespace {

// Exercises the favourites endpoints as signed-in demo users and compares the JSON answers. Before
// each test, and before each row of a data-driven one, init() resets the server and signs the
// users in again, so every list starts empty and totals can be exact. Small helpers build the
// request bodies, send them through the shared bench and reduce an answer to its ids or contents.
// The paging tests carry the snapshot, and in one case the cursor, from one answer into the next
// request.
const QString kPath = QStringLiteral("/favorites");

// Keeps the order of the answer, so comparing the result checks the sorting as well as which
// favourites are there.
QStringList idsOf(const TestResponse& response)
{
    QStringList ids;
    for (const QJsonValue item : response.data().value(QStringLiteral("items")).toArray()) {
        ids.append(item.toObject().value(QStringLiteral("id")).toString());
    }
    return ids;
}

// A favourite without content gives an empty string and is not skipped. In a list holding a note
// "keep" and an image, the result is "keep" and "".
QStringList contentsOf(const TestResponse& response)
{
    QStringList contents;
    for (const QJsonValue item : response.data().value(QStringLiteral("items")).toArray()) {
        contents.append(item.toObject().value(QStringLiteral("content")).toString());
    }
    return contents;
}

// Carries no message_id, unlike fileFavorite, so a note has no message by which a second save
// could be recognised.
QJsonObject note(const QString& content)
{
    return {{QStringLiteral("message_type"), QStringLiteral("note")},
            {QStringLiteral("content"), content}};
}

QJsonObject fileFavorite(const QString& type, const QString& fileName)
{
    // Both ids come from the file name: "cat.png" gives "m-cat.png" and "f_cat.png". Two calls
    // with the same name thus describe the same message, while different names give different
    // messages.
    return {{QStringLiteral("message_id"), QString(QStringLiteral("m-") + fileName)},
            {QStringLiteral("message_type"), type},
            {QStringLiteral("file"),
             QJsonObject{{QStringLiteral("file_id"), QString(QStringLiteral("f_") + fileName)},
                         {QStringLiteral("file_name"), fileName},
                         {QStringLiteral("content_type"), QStringLiteral("image/png")},
                         {QStringLiteral("size_bytes"), 2048},
                         {QStringLiteral("checksum"), QString(64, u'a')},
                         {QStringLiteral("conversation_id"), QStringLiteral("c2c_u1000002")}}}};
}

// Encodes a slash or any other reserved character, so that an id stays a single path segment.
QString segment(const QString& text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

} // namespace

class FavoriteEndpointsTest : public QObject {
    Q_OBJECT

private:
    // Created once in initTestCase and kept for the whole run; init() clears its data between
    // tests without building a new one.
    std::unique_ptr<EndpointTestBench> m_bench;

    TestResponse add(const QString& caller, const QJsonObject& body)
    {
        return m_bench->post(caller, kPath, body);
    }

    // Returns an empty id if the answer holds no item. QVERIFY cannot be used here, because on
    // failure it returns without a value.
    QString addNote(const QString& caller, const QString& content)
    {
        const TestResponse added = add(caller, note(content));
        return added.data().value(QStringLiteral("item")).toObject().value("id").toString();
    }

    // Without a query the request names no limit, offset or snapshot, so it reads the list as it
    // is now.
    TestResponse list(const QString& caller, const QUrlQuery& query = {})
    {
        return m_bench->get(caller, kPath, query);
    }

    // Asks for 20 rows from the given offset. For 45 favourites, offsets 0, 20 and 40 give 20, 20
    // and 5 rows.
    static QUrlQuery page(int offset, const QString& snapshot = {})
    {
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("limit"), QStringLiteral("20"));
        query.addQueryItem(QStringLiteral("offset"), QString::number(offset));
        // A first page has no snapshot yet, so the parameter is left out altogether and not sent
        // empty.
        if (!snapshot.isEmpty()) {
            query.addQueryItem(QStringLiteral("snapshot"), snapshot);
        }
        return query;
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_bench = std::make_unique<EndpointTestBench>();
        QVERIFY2(m_bench->isRunning(), qPrintable(m_bench->errorString()));
    }

    void init()
    {
        // The reset comes before the sign-in, so that the sessions belong to the state the test
        // will work on.
        QVERIFY(m_bench->reset());
        QVERIFY(m_bench->signInDemoUsers());
    }

    void aFavoriteKeepsWhatWasSentAndTheListIsNewestFirst()
    {
        QJsonObject body = fileFavorite(QStringLiteral("image"), QStringLiteral("cat.png"));
        body.insert(QStringLiteral("sender"),
                    QJsonObject{{QStringLiteral("id"), kAnnaId},
                                {QStringLiteral("nickname"), QStringLiteral("Анна")},
                                {QStringLiteral("avatar_url"), QStringLiteral("http://x/a.png")}});
        body.insert(QStringLiteral("source"),
                    QJsonObject{{QStringLiteral("conversation_id"), QStringLiteral("c2c_u1000002")},
                                {QStringLiteral("title"), QStringLiteral("安娜")}});
        body.insert(QStringLiteral("message_at"), QStringLiteral("2026-05-01T10:30:00+02:00"));
        const TestResponse image = add(kWangId, body);
        QVERIFY2(image.isOk(), image.body.constData());
        const QJsonObject item = image.data().value(QStringLiteral("item")).toObject();
        QVERIFY(item.value(QStringLiteral("id")).toString().startsWith(QStringLiteral("fav_")));
        QCOMPARE(item.value(QStringLiteral("message_type")).toString(), QStringLiteral("image"));
        // Compares whole objects, so a field that is lost, changed or added on the server fails
        // the test.
        QCOMPARE(item.value(QStringLiteral("file")).toObject(), body.value(QStringLiteral("file")));
        QCOMPARE(item.value(QStringLiteral("sender")).toObject(),
                 body.value(QStringLiteral("sender")));
        QCOMPARE(item.value(QStringLiteral("source")).toObject(),
                 body.value(QStringLiteral("source")));
        // Times come back in UTC with milliseconds: 10:30 at +02:00 is 08:30 UTC.
        QCOMPARE(item.value(QStringLiteral("message_at")).toString(),
                 QStringLiteral("2026-05-01T08:30:00.000Z"));
        QCOMPARE(item.value(QStringLiteral("message_id")).toString(), QStringLiteral("m-cat.png"));
        QVERIFY(!item.value(QStringLiteral("created_at")).toString().isEmpty());

        const QString noteId = addNote(kWangId, QStringLiteral("Buy milk"));
        const TestResponse listed = list(kWangId, page(0));
        QVERIFY2(listed.isOk(), listed.body.constData());
        QCOMPARE(idsOf(listed), QStringList({noteId, item.value(QStringLiteral("id")).toString()}));
        QCOMPARE(listed.data().value(QStringLiteral("total")).toInt(), 2);
        // The list must show exactly what the answer to the POST showed, so a client can use that
        // answer without reading the list again.
        QCOMPARE(listed.data().value(QStringLiteral("items")).toArray().at(1).toObject(), item);
        // A note has no message: its message id is null, and it has no file or message time.
        const QJsonObject stored =
            listed.data().value(QStringLiteral("items")).toArray().at(0).toObject();
        QVERIFY(stored.value(QStringLiteral("message_id")).isNull());
        QVERIFY(!stored.contains(QStringLiteral("file")));
        QVERIFY(!stored.contains(QStringLiteral("message_at")));

        const TestResponse changed = m_bench->patch(kWangId, kPath + u'/' + segment(noteId),
                                                    {{QStringLiteral("content"), "Buy oat milk"}});
        QVERIFY2(changed.isOk(), changed.body.constData());
        QCOMPARE(changed.data().value("item").toObject().value("content").toString(),
                 QStringLiteral("Buy oat milk"));
        const TestResponse removed = m_bench->del(kWangId, kPath + u'/' + segment(noteId));
        QVERIFY2(removed.isOk(), removed.body.constData());
        QCOMPARE(removed.data().value("deleted_id").toString(), noteId);
        // Of the two favourites only the note was deleted, so the image remains.
        QCOMPARE(list(kWangId).data().value("total").toInt(), 1);
    }

    // Each row is one request that must fail. POST rows leave the query empty and GET rows leave
    // the body empty, since refusals() reads only the one that fits the method.
    void refusals_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("code");
        const QString invalid = QStringLiteral("INVALID_REQUEST");
        QTest::newRow("no kind") << "POST" << QJsonObject{{"content", "x"}} << "" << invalid;
        QTest::newRow("unknown kind")
            << "POST" << QJsonObject{{"message_type", "video"}} << "" << invalid;
        // Kinds are compared exactly; the content is valid, so only the capitals can cause the
        // refusal.
        QTest::newRow("kind in capitals")
            << "POST" << QJsonObject{{"message_type", "NOTE"}, {"content", "x"}} << "" << invalid;
        // Three spaces count as no content.
        QTest::newRow("text without content")
            << "POST" << QJsonObject{{"message_type", "text"}, {"content", "   "}} << "" << invalid;
        QTest::newRow("image without file")
            << "POST" << QJsonObject{{"message_type", "image"}} << "" << invalid;
        // A file name alone is not enough; the file must also carry its file_id.
        QTest::newRow("file without id")
            << "POST"
            << QJsonObject{{"message_type", "file"}, {"file", QJsonObject{{"file_name", "a"}}}}
            << "" << invalid;
        // One character above the limit, and taken from the constant, so the row stays right when
        // the limit changes.
        QTest::newRow("content too long")
            << "POST"
            << QJsonObject{{"message_type", "note"},
                           {"content", QString(FavoriteEndpoints::kMaxContentLength + 1, u'x')}}
            << "" << invalid;
        // The content is valid and the id one character too long, so it is the id that is refused,
        // even on a note, which needs none.
        QTest::newRow("message id too long")
            << "POST"
            << QJsonObject{{"message_type", "note"},
                           {"content", "x"},
                           {"message_id", QString(FavoriteEndpoints::kMaxIdLength + 1, u'm')}}
            << "" << invalid;
        // A number is refused and not turned into the text "5".
        QTest::newRow("number for text")
            << "POST" << QJsonObject{{"message_type", "note"}, {"content", 5}} << "" << invalid;
        QTest::newRow("sender not an object")
            << "POST" << QJsonObject{{"message_type", "note"}, {"content", "x"}, {"sender", "Анна"}}
            << "" << invalid;
        QTest::newRow("negative size")
            << "POST"
            << QJsonObject{{"message_type", "file"},
                           {"file", QJsonObject{{"file_id", "f"}, {"size_bytes", -1}}}}
            << "" << invalid;
        QTest::newRow("time that is no time")
            << "POST"
            << QJsonObject{{"message_type", "note"}, {"content", "x"}, {"message_at", "soon"}} << ""
            << invalid;
        // The padding alone fills the limit, and the JSON around it takes the body over. The other
        // fields are valid, and the code differs from the other rows because the size is refused,
        // not the content.
        QTest::newRow("body too large")
            << "POST"
            << QJsonObject{{"message_type", "note"},
                           {"content", "x"},
                           {"padding", QString(FavoriteEndpoints::kMaxBodyBytes, u'p')}}
            << "" << QStringLiteral("PAYLOAD_TOO_LARGE");
        // The filter refuses an unknown kind, so a mistyped one does not look like an empty list.
        QTest::newRow("unknown type filter") << "GET" << QJsonObject() << "type=video" << invalid;
        QTest::newRow("search too long")
            << "GET" << QJsonObject()
            << "q=" + QString(FavoriteEndpoints::kMaxQueryLength + 1, u'q') << invalid;
        QTest::newRow("snapshot not a number")
            << "GET" << QJsonObject() << "snapshot=x1" << invalid;
        QTest::newRow("negative offset") << "GET" << QJsonObject() << "offset=-1" << invalid;
    }

    void refusals()
    {
        QFETCH(QString, method);
        QFETCH(QJsonObject, body);
        QFETCH(QString, query);
        QFETCH(QString, code);
        const TestResponse answer =
            method == u"POST" ? add(kWangId, body) : list(kWangId, QUrlQuery(query));
        QCOMPARE(answer.code(), code);
        // The rows name only the code, so the status is checked just for its class: an error of
        // the request, not of the server.
        QVERIFY(answer.status >= 400 && answer.status < 500);
        // init() left the list empty, so a total of 0 shows that a refused POST stored nothing.
        QCOMPARE(list(kWangId).data().value("total").toInt(), 0);
    }

    void onlyNotesAndTextsChangeAndNeverToEmpty()
    {
        const QString image =
            add(kWangId, fileFavorite(QStringLiteral("image"), QStringLiteral("a.png")))
                .data()
                .value("item")
                .toObject()
                .value("id")
                .toString();
        const QString noteId = addNote(kWangId, QStringLiteral("keep"));
        // An image has no text to edit, so even valid content is refused.
        QCOMPARE(m_bench->patch(kWangId, kPath + u'/' + image, {{"content", "x"}}).code(),
                 QStringLiteral("INVALID_REQUEST"));
        QCOMPARE(m_bench->patch(kWangId, kPath + u'/' + noteId, {{"content", "  "}}).code(),
                 QStringLiteral("INVALID_REQUEST"));
        // A body without content is an error too, not a change that does nothing.
        QCOMPARE(m_bench->patch(kWangId, kPath + u'/' + noteId, {}).code(),
                 QStringLiteral("INVALID_REQUEST"));
        // After three refused changes both favourites are as they were: the note first, being
        // newer, then the image with its empty content.
        QCOMPARE(contentsOf(list(kWangId)), QStringList({QStringLiteral("keep"), QString()}));
        // The bare collection is no favourite.
        QCOMPARE(m_bench->del(kWangId, kPath + u'/').code(), QStringLiteral("NOT_FOUND"));
    }

    void eachUserReadsChangesAndRemovesOnlyTheirOwn()
    {
        const QString wangs = addNote(kWangId, QStringLiteral("Wang's note"));
        addNote(kAnnaId, QStringLiteral("Anna's note"));
        QCOMPARE(contentsOf(list(kWangId)), QStringList({QStringLiteral("Wang's note")}));
        QCOMPARE(contentsOf(list(kAnnaId)), QStringList({QStringLiteral("Anna's note")}));

        // The id is a real one of Wang's, so the refusals below come from who is asking and not
        // from a wrong path.
        const QString path = kPath + u'/' + segment(wangs);
        // The code is NOT_FOUND and not one about rights, so the answer does not tell Anna that
        // the favourite exists.
        QCOMPARE(m_bench->patch(kAnnaId, path, {{"content", "mine now"}}).code(),
                 QStringLiteral("NOT_FOUND"));
        QCOMPARE(m_bench->del(kAnnaId, path).code(), QStringLiteral("NOT_FOUND"));
        // Read again as the owner, to show that neither attempt had an effect.
        QCOMPARE(contentsOf(list(kWangId)), QStringList({QStringLiteral("Wang's note")}));

        // Without a session nothing is read or written.
        QCOMPARE(m_bench->get(QStringLiteral("nobody"), kPath).code(),
                 QStringLiteral("UNAUTHORIZED"));
        QCOMPARE(m_bench->get(QStringLiteral("nobody"), kPath).status, 401);
        QCOMPARE(m_bench->post(QStringLiteral("nobody"), kPath, note("x")).status, 401);
        // The favourite exists, yet the answer is 401: a caller without a session is turned away
        // whatever the path names.
        QCOMPARE(m_bench->del(QStringLiteral("nobody"), path).status, 401);
    }

    // Saving the same message again succeeds and gives back the favourite already held, so a
    // client may repeat the request. The match is made per user.
    void aMessageSavedTwiceIsKeptOnce()
    {
        const QJsonObject body = fileFavorite(QStringLiteral("file"), QStringLiteral("r.pdf"));
        const TestResponse first = add(kWangId, body);
        const TestResponse second = add(kWangId, body);
        QVERIFY2(second.isOk(), second.body.constData());
        // The whole item is equal, with its id and creation time, so the second save neither
        // replaces nor renews the first.
        QCOMPARE(second.data().value("item").toObject(), first.data().value("item").toObject());
        QCOMPARE(list(kWangId).data().value("total").toInt(), 1);
        // Another user keeping the same message has a favourite of their own.
        QVERIFY(add(kAnnaId, body).isOk());
        QCOMPARE(list(kAnnaId).data().value("total").toInt(), 1);
        QCOMPARE(list(kWangId).data().value("total").toInt(), 1);
    }

    // Each row pairs a query with the contents it must find among the four favourites that
    // searchAndKindFilters() stores. Expected contents are listed newest first.
    void searchAndKindFilters_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("contents");
        // The query is Cyrillic in another case than the stored text, so case folding has to work
        // beyond ASCII.
        QTest::newRow("content, any case")
            << "q=%D0%9F%D0%A0%D0%98%D0%92%D0%95%D0%A2" << QStringList({"привет, мир"});
        // Matches Report.pdf, which has no content and therefore appears as an empty string.
        QTest::newRow("file name") << "q=REPORT" << QStringList({""});
        QTest::newRow("sender") << "q=emily" << QStringList({"Lunch?"});
        QTest::newRow("source title") << "q=%E5%B7%A5%E4%BD%9C%E7%BE%A4" << QStringList({"Lunch?"});
        // The query decodes to a single percent sign. Taken as a database wildcard it would match
        // all four favourites instead of the one that contains it.
        QTest::newRow("wildcards are plain characters") << "q=%25" << QStringList({"100% done"});
        QTest::newRow("kind") << "type=note" << QStringList({"100% done", "привет, мир"});
        // Both conditions must hold: "type=note" alone finds two favourites, and the search
        // narrows them to one.
        QTest::newRow("kind and search") << "type=note&q=done" << QStringList({"100% done"});
        // Two spaces count as no search, so only the kind filter applies.
        QTest::newRow("blank search is none") << "q=%20%20&type=text" << QStringList({"Lunch?"});
    }

    void searchAndKindFilters()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, contents);
        // The order of adding matters: the two notes go in first and last, so the "kind" row
        // expects "100% done" before the older one.
        addNote(kWangId, QStringLiteral("привет, мир"));
        QVERIFY(add(kWangId, fileFavorite(QStringLiteral("file"), QStringLiteral("Report.pdf")))
                    .isOk());
        QVERIFY(add(kWangId,
                    {{"message_type", "text"},
                     {"content", "Lunch?"},
                     {"sender", QJsonObject{{"id", kEmilyId}, {"nickname", "Emily Carter"}}},
                     {"source", QJsonObject{{"conversation_id", "group_g1"}, {"title", "工作群"}}}})
                    .isOk());
        addNote(kWangId, QStringLiteral("100% done"));
        const TestResponse found = list(kWangId, QUrlQuery(query));
        QVERIFY2(found.isOk(), found.body.constData());
        QCOMPARE(contentsOf(found), contents);
        // The total counts the matches, not the four favourites stored.
        QCOMPARE(found.data().value("total").toInt(), contents.size());
    }

    void pagesNeitherRepeatNorSkipWhileFavoritesAreAdded()
    {
        QStringList original;
        for (int i = 0; i < 45; ++i) {
            // Prepending builds the list newest first, the order in which the server returns it.
            original.prepend(addNote(kWangId, QStringLiteral("note %1").arg(i)));
        }
        const TestResponse first = list(kWangId, page(0));
        // Ties the later pages to the list as it was at this moment; favourites added afterwards
        // stay out of them.
        const QString snapshot = first.data().value("snapshot").toString();
        QVERIFY(!snapshot.isEmpty());
        QStringList seen = idsOf(first);
        // Runs for offsets 20 and 40, which bring the remaining 20 and 5 rows.
        for (int offset = 20; offset < 60; offset += 20) {
            // Someone keeps more favourites between two pages.
            for (int i = 0; i < 7; ++i) {
                addNote(kWangId, QStringLiteral("later %1 %2").arg(offset).arg(i));
            }
            // Without the snapshot, the 7 new rows on top would push the old ones down, and offset
            // 20 would begin with 7 rows already seen.
            const TestResponse next = list(kWangId, page(offset, snapshot));
            QVERIFY2(next.isOk(), next.body.constData());
            // Still 45, though 7 favourites have been added by the first turn and 14 by the
            // second.
            QCOMPARE(next.data().value("total").toInt(), 45);
            QCOMPARE(next.data().value("snapshot").toString(), snapshot);
            seen += idsOf(next);
        }
        // One comparison covers both faults: a repeated row makes the list too long, and a skipped
        // one leaves a gap.
        QCOMPARE(seen, original);
        // A new first page sees everything.
        QCOMPARE(list(kWangId, page(0)).data().value("total").toInt(), 45 + 14);

        // A favourite the user removes from the rows held leaves the next offset on the row
        // that came after them.
        const TestResponse top = list(kWangId, page(0));
        const QString topSnapshot = top.data().value("snapshot").toString();
        // The row at index 20 of the snapshot, read before the deletion, is the one the next page
        // must start with.
        const QString following = idsOf(list(kWangId, page(20, topSnapshot))).first();
        QVERIFY(m_bench->del(kWangId, kPath + u'/' + idsOf(top).at(3)).isOk());
        // A deleted favourite leaves its snapshot as well. With one of the first 20 rows gone, the
        // row that was at index 20 is now at 19, so a client that removed it itself asks from 19.
        QCOMPARE(idsOf(list(kWangId, page(19, topSnapshot))).first(), following);
    }

    // Covers a client that does not know of a deletion and so sends an offset that is too high.
    // The cursor, sent beside it, must decide where the page starts.
    void pagesGoOnAfterTheLastFavoriteSeenWhenAnotherDeviceDeletes()
    {
        QStringList original;
        for (int i = 0; i < 45; ++i) {
            original.prepend(addNote(kWangId, QStringLiteral("note %1").arg(i)));
        }
        const TestResponse first = list(kWangId, page(0));
        const QString snapshot = first.data().value("snapshot").toString();
        QString cursor = first.data().value("cursor").toString();
        QVERIFY(!cursor.isEmpty());
        QStringList seen = idsOf(first);
        for (int offset = 20; offset < 60; offset += 20) {
            // Another device deletes a favourite this one already shows; its offsets do not move.
            QVERIFY(m_bench->del(kWangId, kPath + u'/' + seen.at(offset - 20)).isOk());
            QUrlQuery query = page(offset, snapshot);
            // By offset alone, the page at 20 would start at old row 21 and skip row 20, and the
            // page at 40, after two deletions, would skip rows 40 and 41.
            query.addQueryItem(QStringLiteral("cursor"), cursor);
            const TestResponse next = list(kWangId, query);
            QVERIFY2(next.isOk(), next.body.constData());
            // Each answer brings a new cursor, and the next request must send the latest one; an
            // older one would point back to rows already seen.
            cursor = next.data().value("cursor").toString();
            seen += idsOf(next);
        }
        QCOMPARE(seen, original);
    }

    void favoritesSurviveARestart()
    {
        const QString id = addNote(kWangId, QStringLiteral("Keep me"));
        QVERIFY(m_bench->restart());
        // Signs in again after the restart, as init() does after a reset, so that the list below
        // is read with a fresh session.
        QVERIFY(m_bench->signInDemoUsers());
        // Compares the id and not only the count, so the favourite must come back as the same one.
        QCOMPARE(idsOf(list(kWangId)), QStringList({id}));
    }
};

// Runs on a QCoreApplication, which gives the event loop without needing a display.
QTEST_GUILESS_MAIN(FavoriteEndpointsTest)
#include "tst_favorite_endpoints.moc"
