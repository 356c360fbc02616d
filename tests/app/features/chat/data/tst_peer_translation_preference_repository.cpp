/*
 * Saves a language for a one-to-one chat as one user and reads it back as the other, both through
 * the same repository, by switching the signed-in account in between. The two directions fail
 * differently: saving throws an exception with a message key, while fetching the partner's
 * language gives no value and leaves the reason in the log. init() starts a backend but signs
 * nobody in, so a test chooses its user before calling the repository. Refusals are forced with
 * faults that the server's development route hands out once.
 */
#include "app/core/logger/captured_log.h"
#include "features/chat/data/peer_translation_preference_repository.h"
#include "features/chat/models/peer_translation_preference_exception.h"
#include "support/local_server_api.h"
#include "support/wait_for_task.h"

#include <QJsonArray>
#include <QTest>

#include <memory>

namespace {

// A one-to-one conversation is named after the other person: kRuUser saves under "c2c_u1000003",
// and kEnUser reads the same chat as "c2c_u1000002". Id and phone of the same prefix must belong
// to one account.
const QString kRuUser = QStringLiteral("u1000002");
const QString kEnUser = QStringLiteral("u1000003");
const QString kRuPhone = QStringLiteral("+79161234567");
const QString kEnPhone = QStringLiteral("+12025550123");
const QString kPutRoute =
    QStringLiteral("/api/app/v1/conversations/{conversationId}/translation-preference");

} // namespace

// Saving the user's language for a one-to-one chat and reading the partner's, against the local
// server with two real accounts.
class PeerTranslationPreferenceRepositoryTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<LocalServerApi> m_backend;
    std::unique_ptr<PeerTranslationPreferenceRepository> m_repository;

    // Gives the message key of a failed save, or "saved", so that both outcomes can be compared as
    // strings.
    QString saveFailure(const QString& conversationId, const QString& language)
    {
        try {
            waitForTask(m_repository->saveSessionTargetLanguage(conversationId, language));
        } catch (const PeerTranslationPreferenceException& error) {
            return error.messageKey();
        }
        return QStringLiteral("saved");
    }

    // Makes the server refuse the next PUT on the preference route, once, with this status and
    // code. It returns void because QVERIFY leaves the function with a plain return when the check
    // fails.
    void fault(int status, const QString& code)
    {
        QVERIFY(m_backend->client
                    .dev("POST", "/__dev/faults",
                         {{"method", "PUT"},
                          {"path", kPutRoute},
                          {"status", status},
                          {"code", code},
                          {"message", "refused"},
                          {"count", 1}})
                    .isOk());
    }

private Q_SLOTS:
    void initTestCase() { CapturedLog::install(); }

    void init()
    {
        m_backend = std::make_unique<LocalServerApi>();
        QVERIFY2(m_backend->isReady(), qPrintable(m_backend->errorString()));
        m_repository = std::make_unique<PeerTranslationPreferenceRepository>(m_backend->api,
                                                                             m_backend->tokens);
        CapturedLog::install().clear();
    }

    void cleanup()
    {
        // Dropped before the backend, whose api and tokens it was built from.
        m_repository.reset();
        m_backend.reset();
    }

    // What is saved and what the partner sees may differ: " RU-ru" loses its space, its case and
    // its region and becomes "ru", "zh-Hans" is cut to "zh", and "de", which is not supported, is
    // seen as "en".
    void thePartnerReadsTheSavedLanguage_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("seen");
        QTest::newRow("upper case with a region") << " RU-ru"
                                                  << "ru";
        QTest::newRow("unknown falls back to English") << "de"
                                                       << "en";
        QTest::newRow("Chinese") << "zh-Hans"
                                 << "zh";
    }

    void thePartnerReadsTheSavedLanguage()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, seen);
        m_backend->signIn(kRuPhone);
        QCOMPARE(saveFailure(u"c2c_" + kEnUser, chosen), QStringLiteral("saved"));
        // The partner reads under the conversation id from their own side, so the server has to
        // bring both ids together to one chat.
        m_backend->signIn(kEnPhone);
        QCOMPARE(waitForTask(m_repository->fetchPeerTargetLanguage(u"c2c_" + kRuUser, kRuUser)),
                 std::optional<QString>(seen));
    }

    void withoutATokenNothingIsSent()
    {
        m_backend->useToken({});
        // A request that reached the server would use up this fault.
        fault(503, "SERVICE_UNAVAILABLE");
        QCOMPARE(saveFailure(u"c2c_" + kEnUser, "ru"), QStringLiteral("errorUnauthorized"));
        // The same missing token that makes the save throw gives the fetch an empty result.
        QCOMPARE(waitForTask(m_repository->fetchPeerTargetLanguage(u"c2c_" + kRuUser, kRuUser)),
                 std::nullopt);
        QCOMPARE(
            m_backend->client.dev("GET", "/__dev/faults").data().value("items").toArray().size(),
            1);
    }

    // A 401 has a key of its own, while 403 and 503 share the general one.
    void backendRefusalsBecomeMessageKeys_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("key");
        QTest::newRow("unauthorized") << 401 << "UNAUTHORIZED"
                                      << "errorUnauthorized";
        QTest::newRow("forbidden") << 403 << "FORBIDDEN"
                                   << "errorRequestFailed";
        QTest::newRow("unavailable") << 503 << "SERVICE_UNAVAILABLE"
                                     << "errorRequestFailed";
    }

    void backendRefusalsBecomeMessageKeys()
    {
        QFETCH(int, status);
        QFETCH(QString, code);
        QFETCH(QString, key);
        m_backend->signIn(kRuPhone);
        fault(status, code);
        QCOMPARE(saveFailure(u"c2c_" + kEnUser, "ru"), key);
        // The key shown to the user no longer tells 403 from 503, so the log has to carry code and
        // status, as in "FORBIDDEN 403".
        QVERIFY(CapturedLog::install().contains(
            QStringLiteral("Save session translation preference failed: ") + code + u' ' +
            QString::number(status)));
    }

    // The save takes a one-to-one conversation; a group id ends in the general failure key, even
    // with a valid sign-in.
    void groupChatsHaveNoPartnerLanguage()
    {
        m_backend->signIn(kRuPhone);
        QCOMPARE(saveFailure(QStringLiteral("group_g1"), "ru"),
                 QStringLiteral("errorRequestFailed"));
    }

    // Neither an unknown partner nor an odd id may throw: the caller gets std::nullopt and can go
    // on without a partner language.
    void fetchNeverFails()
    {
        m_backend->signIn(kEnPhone);
        QCOMPARE(waitForTask(m_repository->fetchPeerTargetLanguage("c2c_nobody", "nobody")),
                 std::nullopt);
        // An id that would leave its path segment stays inside it.
        QCOMPARE(waitForTask(m_repository->fetchPeerTargetLanguage("c2c_x", "../auth/login")),
                 std::nullopt);
        // The failure hidden from the caller must still be found here, with the server's code and
        // status.
        QVERIFY(CapturedLog::install().contains(
            QStringLiteral("Fetch peer translation preference failed: USER_NOT_FOUND 404")));
    }
};

QTEST_GUILESS_MAIN(PeerTranslationPreferenceRepositoryTest)
#include "tst_peer_translation_preference_repository.moc"
