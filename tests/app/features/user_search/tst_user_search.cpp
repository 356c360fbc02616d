// People search below the pages: the kept form of a found user, the time labels of recent
// searches, the avatar palette, the recent searches of each signed-in user in the real
// preference store, and the search holder against the local server.
#include "app/core/logger/captured_log.h"
#include "app/features/auth/auth_test_app.h"
#include "core/l10n/app_localizations.h"
#include "core/network/json_decode_error.h"
#include "features/user_search/data/recent_search_storage.h"
#include "features/user_search/models/searched_user.h"
#include "features/user_search/providers/recent_search_notifier.h"
#include "features/user_search/providers/user_search_notifier.h"
#include "features/user_search/utils/recent_search_time.h"
#include "features/user_search/utils/user_avatar_palette.h"
#include "localserver/testing/test_client.h"
#include "localserver/testing/test_server.h"
#include "support/breakable_preference_store.h"
#include "support/wait_for_task.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

#include <memory>

namespace {

// The account the tests sign in with first. The server gives it the id u1000001, under which its
// recent searches are stored.
const QString kWangPhone = QStringLiteral("+8613800138001");
// Belongs to the same person as kAnnaId: a search by this phone must come back with that id.
const QString kAnnaPhone = QStringLiteral("+79161234567");
const QString kAnnaId = QStringLiteral("u1000002");
const QString kEmilyId = QStringLiteral("u1000003");
const QString kPassword = QStringLiteral("Varmesh123");

// The phone is empty unless given, so entries made from an id alone are never merged by phone.
// Tests that need a fixed time set searchedAt themselves.
SearchedUser user(const QString& id, const QString& phone = {})
{
    SearchedUser found;
    found.id = id;
    found.displayName = QStringLiteral("User ") + id;
    found.phone = phone;
    found.searchedAt = QDateTime::currentDateTime();
    return found;
}

// Keeps the order of the list, so comparing the result checks who is there and in which place.
QStringList idsOf(const QList<SearchedUser>& users)
{
    QStringList ids;
    for (const SearchedUser& found : users) {
        ids.append(found.id);
    }
    return ids;
}

// Text without an offset is read as local time, so the moment it stands for depends on the zone
// set in initTestCase.
QDateTime local(const QString& text)
{
    return QDateTime::fromString(text, Qt::ISODate);
}

} // namespace

// QTest runs the private slots in the order they are declared, with init and cleanup around each
// data row. A slot ending in _data fills the table for the test of the same name and is not run as
// a test itself.
class UserSearchTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<localserver::TestServer> m_server;
    // Declared after the server it talks to, so it is also destroyed first if cleanup has not done
    // so.
    std::unique_ptr<AuthTestApp> m_app;

    // A failed QCOMPARE marks the running test as failed but returns only from this helper, so the
    // caller's next lines still run.
    void signIn(const QString& phone)
    {
        waitForTask(m_app->auth().loginWithPassword(phone, kPassword));
        QCOMPARE(m_app->status(), AuthStatus::authenticated);
    }

    // Read from the container on each call instead of being kept, because init replaces m_app, and
    // the container with it, before every test.
    UserSearchNotifier& search() { return m_app->container.read(userSearchProvider); }
    RecentSearchNotifier& recent() { return m_app->container.read(recentSearchProvider); }

private Q_SLOTS:
    void initTestCase()
    {
        // Days are counted in a zone that changes to summer time.
        qputenv("TZ", "Europe/Berlin");
        // Makes the C library take up the new TZ value. It has to happen before the first local
        // time is built, since the _data tables already convert times.
        tzset();
        // Installed before any app exists, so what is logged during a test can be read back
        // through the same call later.
        CapturedLog::install();
    }

    // A fresh server and app for each test and data row, so no account, fault or search state
    // carries over. The server comes first because the app needs its address.
    void init()
    {
        m_server = std::make_unique<localserver::TestServer>();
        QVERIFY2(m_server->isRunning(), qPrintable(m_server->errorString()));
        m_app = std::make_unique<AuthTestApp>(m_server->baseUrl().toString());
        QVERIFY(m_app->settle());
    }

    // The app goes first, so it never outlives the server it sends requests to.
    void cleanup()
    {
        m_app.reset();
        m_server.reset();
    }

    void theKeptFormReadsBack()
    {
        SearchedUser found = user(QStringLiteral("u7"), QStringLiteral("+100"));
        found.remarkName = QStringLiteral("Аня");
        found.avatarUrl = QStringLiteral("https://x/a.png");
        found.isFriend = true;
        // Milliseconds other than zero show that they survive: 15 s and 250 ms must be written as
        // "15.250", in local time with no zone suffix.
        found.searchedAt = QDateTime(QDate(2024, 5, 1), QTime(8, 30, 15, 250));
        const QJsonObject json = found.toJson();
        QCOMPARE(json.value("searchedAt").toString(), QStringLiteral("2024-05-01T08:30:15.250"));
        QCOMPARE(SearchedUser::fromJson(json), found);
        // A missing avatar leaves the key out altogether; it is not written as null or as empty
        // text.
        found.avatarUrl = QString();
        QVERIFY(!found.toJson().contains("avatarUrl"));
    }

    // Rows that cannot be read carry an empty phone and an invalid time only to fill the columns;
    // the test returns before looking at them.
    void theKeptFormIsReadStrictly_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("readable");
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QDateTime>("searchedAt");
        const QDateTime at(QDate(2024, 5, 1), QTime(8, 30));
        // With no "phone" key, the "email" value ends up in phone.
        QTest::newRow("phone from e-mail")
            << QByteArray(R"({"id":"u1","displayName":"A","searchedAt":"2024-05-01T08:30:00",)"
                          R"("email":"a@b.c"})")
            << true << "a@b.c" << at;
        // QDateTime counts whole milliseconds, so the 123 microseconds drop out and the time
        // equals 08:30 exactly.
        QTest::newRow("microseconds")
            << QByteArray(
                   R"({"id":"u1","displayName":"A","searchedAt":"2024-05-01T08:30:00.000123"})")
            << true << "" << at;
        // In May Berlin is two hours ahead of UTC, so 06:30Z is the same moment as 08:30 local
        // time.
        QTest::newRow("a zone") << QByteArray(R"({"id":"u1","displayName":"A",)"
                                              R"("searchedAt":"2024-05-01T06:30:00Z"})")
                                << true << "" << at;
        QTest::newRow("no display name")
            << QByteArray(R"({"id":"u1","searchedAt":"2024-05-01T08:30:00"})") << false << ""
            << QDateTime();
        QTest::newRow("not a time")
            << QByteArray(R"({"id":"u1","displayName":"A","searchedAt":"yesterday"})") << false
            << "" << QDateTime();
        // A flag of the wrong type is refused, not taken as false. A missing flag is allowed, as
        // the readable rows above have no isFriend.
        QTest::newRow("a flag as text")
            << QByteArray(R"({"id":"u1","displayName":"A","searchedAt":"2024-05-01T08:30:00",)"
                          R"("isFriend":"yes"})")
            << false << "" << QDateTime();
    }

    void theKeptFormIsReadStrictly()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, readable);
        QFETCH(QString, phone);
        QFETCH(QDateTime, searchedAt);
        const QJsonObject object = QJsonDocument::fromJson(json).object();
        if (!readable) {
            // The exception type matters: any other exception fails the row.
            QVERIFY_THROWS_EXCEPTION(JsonDecodeError, SearchedUser::fromJson(object));
            return;
        }
        const SearchedUser found = SearchedUser::fromJson(object);
        QCOMPARE(found.phone, phone);
        QCOMPARE(found.searchedAt, searchedAt);
    }

    void timeLabelsCountCalendarDays_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QDateTime>("searchedAt");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QString>("label");
        // One minute past midnight pulls elapsed time and calendar days apart. 23:59 is two
        // minutes ago yet "Yesterday", and noon on June 6 is about five and a half days ago yet "6
        // days ago".
        const QDateTime now = local("2024-06-12T00:01:00");
        QTest::newRow("earlier today") << "en" << local("2024-06-12T00:00:30") << now << "00:00";
        QTest::newRow("23:59 yesterday")
            << "en" << local("2024-06-11T23:59:00") << now << "Yesterday";
        QTest::newRow("six days") << "en" << local("2024-06-06T12:00:00") << now << "6 days ago";
        QTest::newRow("seven days")
            << "ru" << local("2024-06-05T12:00:00") << now << "На прошлой неделе";
        // 366 days back gives the same label as seven, so this wording covers more than the week
        // before.
        QTest::newRow("a year") << "zh" << local("2023-06-12T12:00:00") << now << "上周";
        QTest::newRow("two days, Chinese")
            << "zh" << local("2024-06-10T09:00:00") << now << "2天前";
        QTest::newRow("two days, Russian")
            << "ru" << local("2024-06-10T09:00:00") << now << "2 дн. назад";
        // The night to summer time is 23 hours long: still one calendar day.
        QTest::newRow("across the change to summer time")
            << "en" << local("2024-03-31T10:00:00") << local("2024-04-01T00:30:00") << "Yesterday";
        // October 27 has 25 hours, so 62.5 hours lie between the two moments. Rounding that to
        // days would give 3, while the dates are 2 apart.
        QTest::newRow("across the change back")
            << "en" << local("2024-10-25T10:00:00") << local("2024-10-27T23:30:00") << "2 days ago";
    }

    // The current time is passed in, so the labels do not depend on when the test runs.
    void timeLabelsCountCalendarDays()
    {
        QFETCH(QString, language);
        QFETCH(QDateTime, searchedAt);
        QFETCH(QDateTime, now);
        QFETCH(QString, label);
        const QLocale locale(language);
        QCOMPARE(formatRecentSearchTime(AppLocalizations::of(locale), locale.bcp47Name(),
                                        searchedAt, now),
                 label);
    }

    // A search can lie in the future when the clock has been set back. Three days ahead of June 12
    // there is no "days ago" to show, so the label is the short date of June 15, with the expected
    // text taken from QLocale itself.
    void aSearchAfterTodayShowsItsDate()
    {
        const QDateTime now = local("2024-06-12T10:00:00");
        const QString label =
            formatRecentSearchTime(AppLocalizations::of(QLocale("en")), "en", now.addDays(3), now);
        QCOMPARE(label, QLocale("en").toString(QDate(2024, 6, 15), QLocale::ShortFormat));
    }

    // The colour index is the sum of the character codes modulo 5: "ab" gives 97 + 98 = 195,
    // remainder 0. An empty id sums to 0 and so shares the first colour.
    void thePaletteFollowsTheId_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QColor>("color");
        QTest::newRow("ab: 195 % 5 = 0") << "ab" << QColor(0xD0, 0x30, 0x50);
        QTest::newRow("a: 97 % 5 = 2") << "a" << QColor(0x8B, 0x5C, 0xF6);
        QTest::newRow("empty") << "" << QColor(0xD0, 0x30, 0x50);
        QTest::newRow("c: 99 % 5 = 4") << "c" << QColor(0xF0, 0xA0, 0x20);
    }

    void thePaletteFollowsTheId()
    {
        QFETCH(QString, id);
        QFETCH(QColor, color);
        QCOMPARE(UserAvatarPalette::colorFor(id), color);
    }

    void recentSearchesKeepTwentyPeopleNewestFirst()
    {
        RecentSearchStorage storage(m_app->preferences.store());
        const QString owner = QStringLiteral("u1");
        storage.add(owner, user("a", "+1"));
        storage.add(owner, user("b", ""));
        storage.add(owner, user("c", ""));
        QCOMPARE(idsOf(storage.readAll(owner)), QStringList({"c", "b", "a"}));
        // Again: first. Another id with a's phone: in a's place. Empty phones never match.
        storage.add(owner, user("b", ""));
        // Before this line the order is b, c, a. The shared phone "+1" removes a, and a2 goes to
        // the front, giving a2, b, c.
        storage.add(owner, user("a2", "+1"));
        QCOMPARE(idsOf(storage.readAll(owner)), QStringList({"a2", "b", "c"}));
        // Twenty new people push out a2, b and c: of 23 entries the newest 20 stay, from n19 down
        // to n0.
        for (int i = 0; i < 20; ++i) {
            storage.add(owner, user(QStringLiteral("n%1").arg(i)));
        }
        const QList<SearchedUser> kept = storage.readAll(owner);
        QCOMPARE(kept.size(), 20);
        QCOMPARE(kept.first().id, QStringLiteral("n19"));
        QCOMPARE(kept.last().id, QStringLiteral("n0"));
        // Another account has its own list.
        QVERIFY(storage.readAll(QStringLiteral("u2")).isEmpty());
    }

    void anUnreadableEntryCostsOnlyItself_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QStringList>("read");
        // A real entry in its stored form, to be spliced between broken ones as text.
        const QString good =
            QString::fromUtf8(QJsonDocument(user("ok").toJson()).toJson(QJsonDocument::Compact));
        // The object lacks a display name and a time, and 7 is no object at all; both are skipped
        // while "ok" is still read.
        QTest::newRow("one bad element")
            << u"[" + good + u",{\"id\":\"x\"},7]" << QStringList{"ok"};
        QTest::newRow("not JSON") << "[{" << QStringList();
        QTest::newRow("not a list") << "{\"id\":\"x\"}" << QStringList();
        QTest::newRow("empty") << "" << QStringList();
    }

    void anUnreadableEntryCostsOnlyItself()
    {
        QFETCH(QString, stored);
        QFETCH(QStringList, read);
        // Written straight under the storage's own key, since add would never produce such text.
        m_app->preferences->setString(RecentSearchStorage::keyFor("u1"), stored);
        RecentSearchStorage storage(m_app->preferences.store());
        QCOMPARE(idsOf(storage.readAll("u1")), read);
        // Broken content must not block later writes: the new entry goes first and the readable
        // ones stay behind it, as in new, ok.
        storage.add("u1", user("new"));
        QCOMPARE(idsOf(storage.readAll("u1")), QStringList{"new"} + read);
    }

    void aSearchFindsAndRemembersTheUser()
    {
        signIn(kWangPhone);
        // The spaces around the phone are trimmed before the search, and the state keeps the
        // trimmed query.
        waitForTask(search().search(QStringLiteral("  ") + kAnnaPhone + QStringLiteral(" ")));
        QCOMPARE(search().state().status, UserSearchStatus::found);
        QCOMPARE(search().state().query, kAnnaPhone);
        QCOMPARE(search().state().result->id, kAnnaId);
        QCOMPARE(search().state().result->remarkName, QStringLiteral("安娜"));
        QCOMPARE(idsOf(recent().state()), QStringList{kAnnaId});
        // A second storage object on the same store shows that the entry was really written, under
        // the signed-in user's id, and is not only held in the notifier.
        QCOMPARE(idsOf(RecentSearchStorage(m_app->preferences.store()).readAll("u1000001")),
                 QStringList{kAnnaId});

        // An id nobody has is an outcome of its own, not an error, and it clears the user found
        // before.
        waitForTask(search().search(QStringLiteral("u9999999")));
        QCOMPARE(search().state().status, UserSearchStatus::notFound);
        QVERIFY(!search().state().result);

        // Typing keeps the last outcome; a blank field resets; a blank search does nothing.
        search().updateQuery(QStringLiteral("u10"));
        QCOMPARE(search().state().status, UserSearchStatus::notFound);
        QCOMPARE(search().state().query, QStringLiteral("u10"));
        search().updateQuery(QStringLiteral("   "));
        QCOMPARE(search().state(), UserSearchState());
        waitForTask(search().search(QStringLiteral("  ")));
        QCOMPARE(search().state(), UserSearchState());
    }

    // No sign-in here, and the id is one that a signed-in search does find, so only the missing
    // token can be the cause. The state holds a message key, not translated text.
    void withoutATokenTheSearchFailsUnauthorized()
    {
        waitForTask(search().search(kAnnaId));
        QCOMPARE(search().state().status, UserSearchStatus::error);
        QCOMPARE(search().state().errorKeyOrEmpty(), QStringLiteral("errorUnauthorized"));
    }

    void aLateAnswerNeverOverwritesANewerSearch()
    {
        signIn(kWangPhone);
        localserver::TestClient dev(m_server->baseUrl(), m_server->devKey());
        // Checked because without the delay the two answers would not cross, and the test would
        // pass without proving anything.
        QVERIFY(
            dev.dev("POST", "/__dev/faults",
                    {{"method", "GET"}, {"path", "/api/app/v1/users/search"}, {"delay_ms", 600}})
                .isOk());
        // A QCoro task starts running when it is created, so this search is already under way when
        // the one for Emily begins. The task is kept to be waited for below.
        QCoro::Task<void> first = search().search(kAnnaId);
        waitForTask(search().search(kEmilyId));
        QCOMPARE(search().state().result->id, kEmilyId);
        // The first search has to finish before the checks; otherwise its answer would not yet
        // have had the chance to overwrite anything.
        waitForTask(std::move(first));
        QCOMPARE(search().state().status, UserSearchStatus::found);
        QCOMPARE(search().state().result->id, kEmilyId);
        QCOMPARE(search().state().query, kEmilyId);
        // The late answer is not remembered either.
        QCOMPARE(idsOf(recent().state()), QStringList{kEmilyId});
    }

    void aFailedWriteOfTheRecentListStillShowsTheUser()
    {
        BreakablePreferenceStore breakable(m_app->preferences.store());
        // Set before this test signs in or searches, so that the recent searches work on the
        // breakable store.
        m_app->container.overrideWith(recentSearchStorageProvider, [&breakable](Ref&) {
            return std::make_unique<RecentSearchStorage>(breakable);
        });
        signIn(kWangPhone);
        // Switched on only after sign-in, so the failure falls on keeping the search.
        breakable.failWrites = true;
        waitForTask(search().search(kAnnaId));
        QCOMPARE(search().state().status, UserSearchStatus::found);
        QCOMPARE(search().state().result->id, kAnnaId);
        // The list shows only what was stored: after the failed write Anna is missing here, though
        // the search itself still counts as found.
        QVERIFY(recent().state().isEmpty());
        QVERIFY(CapturedLog::install().text().contains("Keeping a recent search failed"));
    }

    // Signing out empties both notifiers but leaves the stored list alone, so Wang's search for
    // Anna is back after the other account has come and gone.
    void theNextAccountSeesNoneOfTheSearches()
    {
        signIn(kWangPhone);
        waitForTask(search().search(kAnnaId));
        QCOMPARE(idsOf(recent().state()), QStringList{kAnnaId});
        waitForTask(m_app->auth().signOut());
        QVERIFY(recent().state().isEmpty());
        QCOMPARE(search().state(), UserSearchState());
        signIn(kAnnaPhone);
        QVERIFY(recent().state().isEmpty());
        waitForTask(search().search(kEmilyId));
        QCOMPARE(idsOf(recent().state()), QStringList{kEmilyId});
        waitForTask(m_app->auth().signOut());
        signIn(kWangPhone);
        QCOMPARE(idsOf(recent().state()), QStringList{kAnnaId});
        // Clearing empties the shown list and the stored one, so the entries do not return at the
        // next sign-in.
        recent().clear();
        QVERIFY(recent().state().isEmpty());
        QVERIFY(RecentSearchStorage(m_app->preferences.store()).readAll("u1000001").isEmpty());
    }
};

// Runs on a QCoreApplication: the event loop is needed for the network and the tasks, while QColor
// and QLocale work without a display.
QTEST_GUILESS_MAIN(UserSearchTest)
#include "tst_user_search.moc"
