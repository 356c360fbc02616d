/*
 * Checks how the session holder keeps its state, the secret store, the preferences and the IM link
 * in step, above all when an answer arrives after the session it belonged to has ended. Tests of
 * requests call startServer() and mostly signIn(); tests of restoring build the app on an address
 * where nothing listens and fill the stores themselves. To make calls overlap, a fault on the
 * server holds one request back while the test signs out or signs another user in. The outcome is
 * then read from the status, the stored entries, the captured log and the calls that imLink
 * recorded.
 */
#include "app/core/logger/captured_log.h"
#include "app/features/auth/auth_test_app.h"
#include "core/constants/storage_keys.h"
#include "core/network/api_exception.h"
#include "core/network/app_api_client.h"
#include "core/network/json_text.h"
#include "features/auth/models/auth_exception.h"
#include "localserver/testing/test_client.h"
#include "localserver/testing/test_server.h"
#include "support/wait_for_task.h"

#include <QTest>

#include <vector>

namespace {

const QString kWangPhone = QStringLiteral("+8613800138001");
const QString kWangId = QStringLiteral("u1000001");
const QString kAnnaPhone = QStringLiteral("+79161234567");
const QString kPassword = QStringLiteral("Varmesh123");
// Faults are matched against the full path, prefix included, whereas client calls name only the
// part behind it, such as /auth/profile.
const QString kRefreshPath = QStringLiteral("/api/app/v1/auth/refresh");

// Turns the outcome of a call into a text that can be compared. Only an AuthException is caught;
// other exceptions pass through to the test. The text for success can't be mistaken for a key, so
// a call that wrongly succeeds fails the comparison readably.
QString keyOf(QCoro::Task<void> task)
{
    try {
        waitForTask(std::move(task));
    } catch (const AuthException& error) {
        return error.messageKey();
    }
    return QStringLiteral("(no failure)");
}

// The phone is Wang's whatever the id. An empty id is written as a present but empty field, which
// is not the same as leaving it out.
QString storedUserJson(const QString& id)
{
    return json_text::serialize(QJsonObject{{"id", id}, {"phone", "+8613800138001"}});
}

} // namespace

// The session holder against the real local server: restore, sign-in, the one shared refresh,
// sign-out and what it clears.
class AuthNotifierTest : public QObject {
    Q_OBJECT

private:
    // The server comes first so that it is destroyed last, after the app and the client that talk
    // to it.
    std::unique_ptr<localserver::TestServer> m_server;
    std::unique_ptr<localserver::TestClient> m_dev;
    std::unique_ptr<AuthTestApp> m_app;

    AuthTestApp& app() { return *m_app; }

    // Has to run before app() is used, since the app gets the server's address when it is built.
    // Tests without a server make m_app themselves.
    void startServer(const QJsonObject& settings = {})
    {
        m_server = std::make_unique<localserver::TestServer>(settings);
        QVERIFY2(m_server->isRunning(), qPrintable(m_server->errorString()));
        m_dev = std::make_unique<localserver::TestClient>(m_server->baseUrl(), m_server->devKey());
        m_app = std::make_unique<AuthTestApp>(m_server->baseUrl().toString());
    }

    void signIn(const QString& phone)
    {
        // Lets the restore from the stores finish first. Otherwise it could still be running when
        // the sign-in starts, and the two would compete for the state.
        QVERIFY(app().settle());
        waitForTask(app().auth().loginWithPassword(phone, kPassword));
        QCOMPARE(app().status(), AuthStatus::authenticated);
    }

    QString storedAccessToken() { return app().secrets.entries().value("access_token"); }

    // A call for the signed-in user with the stored token, as every feature makes them.
    QCoro::Task<AuthUser> profileCall()
    {
        AppApiClient::PostOptions options;
        // The token is read when the call is made, not when its task is awaited. A call started
        // before a session change therefore goes on with the old user's token.
        options.accessToken = storedAccessToken();
        return app()
            .container.read(appApiClientProvider)
            .post(QStringLiteral("/auth/profile"), AuthUser::fromJson, options);
    }

    // Counts the refresh requests that reach the server, each held back by `delayMs`.
    int countRefreshes(int delayMs = 0)
    {
        localserver::Fault fault;
        fault.method = QStringLiteral("POST");
        fault.path = kRefreshPath;
        fault.delayMs = delayMs;
        // Serves as a counter: it goes down by one with each matching request, so refreshesSeen()
        // gets the number by subtraction, 1000 - 998 = 2 after two refreshes. The 1000 here and
        // the one there must stay the same.
        fault.remaining = 1000;
        return m_server->context().faults().add(fault);
    }

    int refreshesSeen(int faultId)
    {
        for (const localserver::Fault& fault : m_server->context().faults().faults()) {
            if (fault.id == faultId) {
                return 1000 - fault.remaining;
            }
        }
        // No fault has this id. The value can't pass for a count, so a wrong id fails the
        // comparison.
        return -1;
    }

    // Holds the next request to `path` back by `delayMs`, then lets it through.
    void delayOnce(const QString& path, int delayMs)
    {
        localserver::Fault fault;
        fault.method = QStringLiteral("POST");
        fault.path = path;
        fault.delayMs = delayMs;
        // Only the first match is held back; a later request to the same path goes straight
        // through. The overlapping refreshes below depend on that.
        fault.remaining = 1;
        m_server->context().faults().add(fault);
    }

    // What a session change in the middle of an awaited call does: the user signs out, or signs
    // out and Anna signs in.
    void changeSession(bool annaSignsIn)
    {
        waitForTask(app().auth().signOut());
        if (annaSignsIn) {
            waitForTask(app().auth().loginWithPassword(kAnnaPhone, kPassword));
            QCOMPARE(app().auth().state().user()->phone, kAnnaPhone);
        }
        // Forgets the calls made by the change itself, so whatever is recorded afterwards was
        // caused by the late answer.
        app().imLink.calls.clear();
    }

    // Nothing of Wang's is left: either no session at all, or Anna's, stored and shown.
    void checkSessionAfterChange(bool annaSignsIn)
    {
        // Without a new user nothing may be left, neither the tokens nor the stored profile.
        if (!annaSignsIn) {
            QCOMPARE(app().status(), AuthStatus::unauthenticated);
            QVERIFY(app().secrets.entries().isEmpty());
            QVERIFY(!app().preferences->contains(storage_keys::authUser));
            return;
        }
        QCOMPARE(app().status(), AuthStatus::authenticated);
        QCOMPARE(app().auth().state().user()->phone, kAnnaPhone);
        QVERIFY(app().preferences->getString(storage_keys::authUser)->contains(kAnnaPhone));
        // A request with the stored token shows whose token it is. State and preferences could
        // both name Anna while the token was still Wang's.
        QCOMPARE(waitForTask(profileCall()).phone, kAnnaPhone);
    }

    // Expires tokens on the server only. The app still holds its copy and learns of it from the
    // 401 to its next call. With the kind "access" the refresh token goes on working; with "all"
    // no refresh can help.
    void expireTokens(const QString& phone, const QString& kind)
    {
        const auto response =
            m_dev->dev("POST",
                       "/__dev/users/" + QString::fromLatin1(QUrl::toPercentEncoding(phone)) +
                           "/tokens/expire",
                       {{"kind", kind}});
        QVERIFY2(response.isOk(), response.body.constData());
    }

private Q_SLOTS:
    void initTestCase() { CapturedLog::install(); }
    // Emptied before each test and data row, so a message found in the log comes from the test
    // that looks for it.
    void init() { CapturedLog::install().clear(); }

    // The app goes first, while its server is still there. Members that a test never set are null,
    // and resetting them does nothing.
    void cleanup()
    {
        m_app.reset();
        m_dev.reset();
        m_server.reset();
    }

    void storedSessionIsRestoredWithoutARequest()
    {
        // Nothing listens at this address: a request would fail.
        m_app = std::make_unique<AuthTestApp>(QStringLiteral("http://127.0.0.1:1"));
        // Both entries are written before the first look at the session, so that the restore finds
        // them.
        app().secrets.setEntry("access_token", "stored-access");
        app().preferences->setString(storage_keys::authUser, storedUserJson(kWangId));
        // The event loop hasn't run since the app was built, so the restore can't have finished
        // yet.
        QCOMPARE(app().status(), AuthStatus::loading);
        QVERIFY(app().settle());
        QCOMPARE(app().status(), AuthStatus::authenticated);
        QCOMPARE(app().auth().state().user()->id, kWangId);
        QCOMPARE(app().imLink.calls, QStringList{"connect"});
    }

    void storedTokenWithoutAUserIsDropped_data()
    {
        QTest::addColumn<QString>("storedUser");
        // A null string stands for no entry at all: the test then writes nothing to the
        // preferences.
        QTest::newRow("none") << QString();
        QTest::newRow("not JSON") << "{\"id\":";
        // A missing id drops the session. An id that is present but empty doesn't, as
        // signOutOfAUserWithoutIdClearsTokensAndUserOnly() shows.
        QTest::newRow("no id") << "{\"phone\":\"+8613800138001\"}";
    }

    void storedTokenWithoutAUserIsDropped()
    {
        QFETCH(QString, storedUser);
        m_app = std::make_unique<AuthTestApp>(QStringLiteral("http://127.0.0.1:1"));
        app().secrets.setEntry("access_token", "stored-access");
        app().secrets.setEntry("refresh_token", "stored-refresh");
        if (!storedUser.isEmpty()) {
            app().preferences->setString(storage_keys::authUser, storedUser);
        }
        QVERIFY(app().settle());
        QCOMPARE(app().status(), AuthStatus::unauthenticated);
        // The refresh token has to go as well, not just the access token that made the restore
        // look for a user.
        QVERIFY(app().secrets.entries().isEmpty());
        QVERIFY(app().imLink.calls.isEmpty());
    }

    void failedRestoreEndsSignedOut()
    {
        m_app = std::make_unique<AuthTestApp>(QStringLiteral("http://127.0.0.1:1"));
        // The secret store now fails when it is read. The session must still leave the loading
        // state, or the app would wait for it forever.
        app().secrets.setFailing(true);
        QVERIFY(app().settle());
        QCOMPARE(app().status(), AuthStatus::unauthenticated);
        QVERIFY(CapturedLog::install().contains(QStringLiteral("Failed to restore session")));
    }

    void passwordSignInStoresTheSession()
    {
        startServer();
        signIn(kWangPhone);
        QCOMPARE(app().auth().state().user()->id, kWangId);
        QVERIFY(!app().auth().state().errorKey());
        QVERIFY(!storedAccessToken().isEmpty());
        QVERIFY(!app().secrets.entries().value("refresh_token").isEmpty());
        QVERIFY(app().preferences->getString(storage_keys::authUser)->contains(kWangId));
        QCOMPARE(app().imLink.calls, QStringList{"connect"});
        // Proves that the stored token is one the server accepts, not merely that something was
        // stored.
        QVERIFY(waitForTask(profileCall()).id == kWangId);
    }

    void failedSignInKeepsTheKey_data()
    {
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("key");
        QTest::newRow("wrong password") << kWangPhone << "Wrong1234"
                                        << "errorInvalidCredential";
        QTest::newRow("unknown phone") << "+8613900000000" << kPassword << "errorUserNotFound";
        // Lacks the plus sign and the country code, so the number is refused for its form although
        // the account exists.
        QTest::newRow("not E.164") << "13800138001" << kPassword << "errorInvalidPhone";
    }

    void failedSignInKeepsTheKey()
    {
        QFETCH(QString, phone);
        QFETCH(QString, password);
        QFETCH(QString, key);
        startServer();
        QVERIFY(app().settle());
        QCOMPARE(keyOf(app().auth().loginWithPassword(phone, password)), key);
        QCOMPARE(app().status(), AuthStatus::unauthenticated);
        // The key is reported twice, thrown to the caller and kept in the state, and the two must
        // agree.
        QCOMPARE(app().auth().state().errorKey(), key);
        QVERIFY(app().secrets.entries().isEmpty());
    }

    void concurrentExpiredCallsShareOneRefresh()
    {
        startServer();
        signIn(kWangPhone);
        const QString firstToken = storedAccessToken();
        expireTokens(kWangPhone, "access");
        // The delay keeps the refresh open long enough for all five calls to get their 401 while
        // it runs. Without it, a late 401 could arrive after the refresh had ended and rightly
        // start another.
        const int counter = countRefreshes(300);

        std::vector<QCoro::Task<AuthUser>> calls;
        for (int i = 0; i < 5; ++i) {
            // The calls already run once they are made; the loop below only collects their results
            // one by one.
            calls.push_back(profileCall());
        }
        for (QCoro::Task<AuthUser>& call : calls) {
            QCOMPARE(waitForTask(std::move(call)).id, kWangId);
        }
        QCOMPARE(refreshesSeen(counter), 1);
        QVERIFY(storedAccessToken() != firstToken);
        QCOMPARE(app().status(), AuthStatus::authenticated);

        // After the refresh has completed, the next 401 starts a new one.
        expireTokens(kWangPhone, "access");
        QCOMPARE(waitForTask(profileCall()).id, kWangId);
        // The counter covers the whole test, so 2 means one refresh for the five calls and one for
        // this call.
        QCOMPARE(refreshesSeen(counter), 2);
    }

    void revokedRefreshTokenSignsOut()
    {
        startServer();
        signIn(kWangPhone);
        // A cached chat of Wang's, to show that a session ended by a failed refresh is cleared
        // like one the user ends.
        app().preferences->setString(QStringLiteral("chat_messages_cache_u1000001_c2c_u1000002"),
                                     QStringLiteral("[]"));
        expireTokens(kWangPhone, "access");
        // With the access token expired and the refresh token revoked, the call gets a 401 and the
        // refresh meant to rescue it fails too.
        QVERIFY(m_dev->dev("POST", "/__dev/users/u1000001/tokens/revoke", {{"kind", "refresh"}})
                    .isOk());
        try {
            waitForTask(profileCall());
            QFAIL("the call must fail");
        } catch (const ApiException& error) {
            // The caller sees the 401 as an ApiException, so it can tell an ended session from a
            // broken connection.
            QCOMPARE(error.statusCode(), 401);
        }
        QCOMPARE(app().status(), AuthStatus::unauthenticated);
        QVERIFY(app().secrets.entries().isEmpty());
        QVERIFY(!app().preferences->contains(storage_keys::authUser));
        QVERIFY(!app().preferences->contains("chat_messages_cache_u1000001_c2c_u1000002"));
        QVERIFY(CapturedLog::install().contains(
            QStringLiteral("Access token refresh failed: errorUnauthorized")));
    }

    void refreshThatOutlivesItsSessionWritesNothing()
    {
        startServer();
        signIn(kWangPhone);
        expireTokens(kWangPhone, "access");
        // Held long enough for a sign-out and a sign-in on a loaded machine.
        const int refreshes = countRefreshes(3000);
        QCoro::Task<AuthUser> call = profileCall();
        // The sign-out must not start before the refresh has reached the server, or there would be
        // nothing under way to outlive the session.
        QTRY_COMPARE(refreshesSeen(refreshes), 1);

        // The user signs out and another signs in while Wang's refresh is under way.
        waitForTask(app().auth().signOut());
        waitForTask(app().auth().loginWithPassword(kAnnaPhone, kPassword));
        // Taken while Wang's refresh is still held back. If its answer were stored after all, the
        // comparison below would find another token.
        const QString annaToken = storedAccessToken();

        // Wang's call has to fail: its refresh belongs to a session that is gone, and it must not
        // be repeated with Anna's token.
        QVERIFY_THROWS_EXCEPTION(ApiException, waitForTask(std::move(call)));
        QCOMPARE(storedAccessToken(), annaToken);
        QCOMPARE(app().auth().state().user()->phone, kAnnaPhone);
        QVERIFY(app().preferences->getString(storage_keys::authUser)->contains(kAnnaPhone));
        QCOMPARE(app().status(), AuthStatus::authenticated);
    }

    // Anna's 401 while Wang's refresh is still under way gets a refresh of its own, not the
    // nothing that Wang's ends with.
    void refreshOfAnEarlierSessionLeavesTheNextOneItsOwn()
    {
        startServer();
        signIn(kWangPhone);
        // Anna's phone-side session, so that her sign-in below takes no time.
        const AuthSession annaSession = AuthSession::fromJson(
            localserver::TestClient(m_server->baseUrl())
                .post("/auth/login",
                      {{"phone", kAnnaPhone}, {"login_type", "password"}, {"password", kPassword}})
                .data());
        expireTokens(kWangPhone, "access");
        // Long enough for a sign-out, a sign-in and a refresh of her own on a loaded machine.
        delayOnce(kRefreshPath, 6000);
        QCoro::Task<AuthUser> wangCall = profileCall();
        // Time for Wang's call to get its 401 and send the refresh. Were it not sent by then,
        // Anna's refresh would use up the delay meant for his.
        QTest::qWait(100);

        waitForTask(app().auth().signOut());
        waitForTask(app().auth().loginWithQrTicket(annaSession));
        // Makes Anna's next call need a refresh at the very moment when Wang's is still open.
        expireTokens(kAnnaPhone, "access");
        QCOMPARE(waitForTask(profileCall()).phone, kAnnaPhone);
        // Checks the premise: if Wang's call had already ended, the two refreshes would not have
        // overlapped and the test would say nothing.
        QVERIFY2(!wangCall.isReady(), "Anna's refresh must overlap Wang's");

        QVERIFY_THROWS_EXCEPTION(ApiException, waitForTask(std::move(wangCall)));
        QCOMPARE(app().auth().state().user()->phone, kAnnaPhone);
        // Asked again once Wang's refresh has ended, since its late end could still have damaged
        // Anna's session.
        QCOMPARE(waitForTask(profileCall()).phone, kAnnaPhone);
    }

    void profileUpdateAnsweredAfterTheSessionEndedChangesNothing_data()
    {
        QTest::addColumn<bool>("annaSignsIn");
        QTest::newRow("signed out") << false;
        QTest::newRow("another user signed in") << true;
    }

    void profileUpdateAnsweredAfterTheSessionEndedChangesNothing()
    {
        QFETCH(bool, annaSignsIn);
        startServer();
        signIn(kWangPhone);
        // The hold has to outlast the sign-out and, in the second row, Anna's sign-in; the 100 ms
        // wait below lets the request leave before them.
        delayOnce(QStringLiteral("/api/app/v1/auth/profile"), 800);
        QCoro::Task<void> update =
            app().auth().updateProfile({.displayName = QStringLiteral("Wang 2"),
                                        .avatarUrl = QStringLiteral("https://example.com/w.png")});
        QTest::qWait(100);

        changeSession(annaSignsIn);
        // The late update ends without an exception: the user it concerned is gone, so there is
        // nobody to tell.
        waitForTask(std::move(update));

        checkSessionAfterChange(annaSignsIn);
        // A sync recorded here would have carried Wang's name and picture to the IM link after his
        // session ended.
        QVERIFY(app().imLink.calls.isEmpty());
    }

    void signInAnsweredAfterASignOutIsDropped()
    {
        startServer();
        QVERIFY(app().settle());
        delayOnce(QStringLiteral("/api/app/v1/auth/login"), 800);
        QCoro::Task<void> signingIn = app().auth().loginWithPassword(kWangPhone, kPassword);
        QTest::qWait(100);

        // Quitting signs out while the sign-in is under way.
        changeSession(false);
        // Dropping the sign-in is no failure either: the task completes normally, just without a
        // session.
        waitForTask(std::move(signingIn));

        checkSessionAfterChange(false);
        QVERIFY(app().imLink.calls.isEmpty());
        QVERIFY(!CapturedLog::install().contains(QStringLiteral("Password login success")));
    }

    void refusedPasswordChangeSignsOutOnlyItsOwnSession()
    {
        startServer();
        signIn(kWangPhone);
        // Both tokens have to be expired, or a refresh would rescue the password change. It also
        // means that the sign-out in changeSession() must succeed without a valid token.
        expireTokens(kWangPhone, "all");
        delayOnce(QStringLiteral("/api/app/v1/auth/password"), 800);
        QCoro::Task<void> change = app().auth().changePassword("Varmesh456", "Varmesh456");
        QTest::qWait(100);

        changeSession(true);
        // The caller still learns that the change was refused. Only the sign-out that normally
        // follows must not happen, since it would hit Anna.
        QCOMPARE(keyOf(std::move(change)), QStringLiteral("errorUnauthorized"));

        checkSessionAfterChange(true);
        QVERIFY(app().imLink.calls.isEmpty());
    }

    void signOutClearsExactlyTheSessionsEntries()
    {
        startServer();
        signIn(kWangPhone);
        const QStringList removed{"chat_messages_cache_u1000001_c2c_u1000002",
                                  "chat_messages_cache_u1000001_group_g1"};
        // The first two keys guard the match on the id. u1000001 is also the beginning of
        // u10000010, so the underscore behind the id has to be part of the match, and in the
        // second key Wang is only the other party of u1000002's chat. The remaining keys are
        // settings, marks and searches that outlast a sign-out, even those that carry his id.
        const QStringList kept{"chat_messages_cache_u10000010_c2c_u1000002",
                               "chat_messages_cache_u1000002_c2c_u1000001",
                               "manual_unread_marks:v1:u1000001",
                               "translation_global_prefs_u1000001",
                               "translation_cache",
                               "chat_translation_prefs",
                               "user_search_recent_u1000001",
                               "app_locale"};
        for (const QString& key : removed + kept) {
            app().preferences->setString(key, QStringLiteral("x"));
        }
        // Drops the connect of the sign-in, so that the list at the end holds only what the
        // sign-out did.
        app().imLink.calls.clear();

        waitForTask(app().auth().signOut());

        QCOMPARE(app().status(), AuthStatus::unauthenticated);
        QVERIFY(!app().auth().state().user());
        QVERIFY(!app().auth().state().errorKey());
        QVERIFY(app().secrets.entries().isEmpty());
        QVERIFY(!app().preferences->contains(storage_keys::authUser));
        for (const QString& key : removed) {
            QVERIFY2(!app().preferences->contains(key), qPrintable(key));
        }
        for (const QString& key : kept) {
            QVERIFY2(app().preferences->contains(key), qPrintable(key));
        }
        QCOMPARE(app().imLink.calls, QStringList{"disconnect"});
    }

    void signOutOfAUserWithoutIdClearsTokensAndUserOnly()
    {
        m_app = std::make_unique<AuthTestApp>(QStringLiteral("http://127.0.0.1:1"));
        app().secrets.setEntry("access_token", "stored-access");
        app().preferences->setString(storage_keys::authUser, storedUserJson(QString()));
        // With an empty id the beginning of the cache keys would shrink to chat_messages_cache__
        // and match this entry. A sign-out without an id must therefore leave the message caches
        // alone.
        app().preferences->setString(QStringLiteral("chat_messages_cache__c2c_u2"), "[]");
        QVERIFY(app().settle());
        QCOMPARE(app().status(), AuthStatus::authenticated);

        waitForTask(app().auth().signOut());
        QVERIFY(app().secrets.entries().isEmpty());
        QVERIFY(!app().preferences->contains(storage_keys::authUser));
        QVERIFY(app().preferences->contains(QStringLiteral("chat_messages_cache__c2c_u2")));
    }

    void failedClearingLeavesTheSession()
    {
        startServer();
        signIn(kWangPhone);
        app().imLink.calls.clear();
        app().secrets.setFailing(true);
        // The error reaches the caller, and the user stays signed in because the tokens couldn't
        // be removed. No disconnect is recorded either, so the IM link is left alone until the
        // clearing has worked.
        QVERIFY_THROWS_EXCEPTION(SecureStoreError, waitForTask(app().auth().signOut()));
        QCOMPARE(app().status(), AuthStatus::authenticated);
        QVERIFY(app().imLink.calls.isEmpty());
    }

    void changePasswordNeedsASession()
    {
        m_app = std::make_unique<AuthTestApp>(QStringLiteral("http://127.0.0.1:1"));
        app().secrets.setEntry("access_token", "stored-access");
        app().preferences->setString(storage_keys::authUser, storedUserJson(kWangId));
        // Called before the restore has finished. Nothing listens at the address, so the refusal
        // is decided in the app itself, and it must not disturb the restore that completes
        // afterwards.
        QCOMPARE(keyOf(app().auth().changePassword(kPassword, kPassword)),
                 QStringLiteral("errorUnauthorized"));
        QVERIFY(app().settle());
        QCOMPARE(app().status(), AuthStatus::authenticated);
        QVERIFY(app().secrets.entries().contains("access_token"));
    }

    void refusedImConnectionEndsTheSession()
    {
        startServer();
        signIn(kWangPhone);
        Q_EMIT app().imLink.connectionUnauthorized();
        // The signal only starts the sign-out, which runs on in the event loop, so the status has
        // to be waited for.
        QVERIFY(QTest::qWaitFor([this] { return app().status() == AuthStatus::unauthenticated; }));
        QVERIFY(app().secrets.entries().isEmpty());
    }

    void failingImConnectionNeverFailsTheSignIn()
    {
        startServer();
        QVERIFY(app().settle());
        // Set after settle() and before the sign-in, so that it is the connect following the
        // sign-in that fails. The failure may only be logged, not thrown to the caller.
        app().imLink.failConnect = true;
        waitForTask(app().auth().loginWithPassword(kAnnaPhone, kPassword));
        QCOMPARE(app().status(), AuthStatus::authenticated);
        QVERIFY(
            CapturedLog::install().contains(QStringLiteral("IM auto-connect failed after auth")));
    }

    void profileUpdateSyncsNameAndAvatarOnly()
    {
        startServer();
        signIn(kWangPhone);
        app().imLink.calls.clear();

        waitForTask(app().auth().updateProfile({.translationAuto = false}));
        QVERIFY(!app().auth().state().user()->translationAuto);
        // A setting that the IM link doesn't carry must not cause a sync.
        QVERIFY(app().imLink.calls.isEmpty());

        waitForTask(app().auth().updateProfile(
            {.avatarUrl = QStringLiteral(" https://example.com/a.png ")}));
        const AuthUser user = *app().auth().state().user();
        QCOMPARE(user.avatarUrl, QStringLiteral("https://example.com/a.png"));
        // The spaces around the address are gone. The sync sends the name along although only the
        // picture was changed, so a field left out of the update keeps its value.
        QCOMPARE(app().imLink.calls,
                 QStringList{QStringLiteral("sync 王小明 https://example.com/a.png")});
        QVERIFY(app().preferences->getString(storage_keys::authUser)->contains("a.png"));

        // An unknown value is refused with a key, like a failed sign-in, and not passed over
        // silently.
        QCOMPARE(keyOf(app().auth().updateProfile({.gender = QStringLiteral("robot")})),
                 QStringLiteral("errorInvalidRequest"));
    }

    void confirmedQrTicketSignsIn()
    {
        startServer();
        QVERIFY(app().settle());
        // A client of its own gets the session, as if the ticket had been confirmed elsewhere; the
        // app then takes over the finished session without a password.
        localserver::TestClient phone(m_server->baseUrl());
        const auto phoneSession = phone.post(
            "/auth/login",
            {{"phone", kAnnaPhone}, {"login_type", "password"}, {"password", kPassword}});
        AuthSession session = AuthSession::fromJson(phoneSession.data());
        waitForTask(app().auth().loginWithQrTicket(session));
        QCOMPARE(app().auth().state().user()->phone, kAnnaPhone);
        QCOMPARE(storedAccessToken(), session.tokens.accessToken);
        // Looks for the token itself, so it would notice the token in a message of whatever
        // wording.
        QVERIFY(!CapturedLog::install().contains(session.tokens.accessToken));
    }
};

QTEST_GUILESS_MAIN(AuthNotifierTest)
#include "tst_auth_notifier.moc"
