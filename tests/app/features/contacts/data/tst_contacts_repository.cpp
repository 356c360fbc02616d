/*
 * Runs the contacts repository through blocking waits and checks both what it returns and what the
 * other side of the wire saw. Tests built on m_env talk to a local server and read effects back
 * through later fetches or through the IM clients of the users concerned. Tests built on
 * m_scripted first set m_answer, which the HTTP handler calls for the reply body, and then inspect
 * the recorded requests. Fixtures are built inside a test and dropped in cleanup, so server state
 * does not carry over from one test to the next.
 */
#include "app/core/logger/captured_log.h"
#include "app/core/network/scripted_http_server.h"
#include "app/features/contacts/contacts_test_env.h"
#include "core/network/api_exception.h"
#include "core/network/json_decode_error.h"
#include "features/contacts/data/contacts_repository.h"
#include "features/contacts/utils/friend_request_signal.h"
#include "sdk/im/future_wait.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>
#include <QUrlQuery>

namespace {

using Env = ContactsTestEnv;

// Keeps the order and any repeats of the list, because the tests compare positions and count
// duplicates on the result.
QStringList idsOf(const QList<Contact>& contacts)
{
    QStringList ids;
    for (const Contact& contact : contacts) {
        ids.append(contact.id);
    }
    return ids;
}

// Runs the task to its end and turns an ApiException into its code, so a refusal can be compared
// in one line. The task's own result is dropped, and an exception of another type passes through
// to the test.
template <class T> QString apiCodeOf(QCoro::Task<T> task)
{
    try {
        waitForTask(std::move(task));
    } catch (const ApiException& error) {
        return error.code();
    }
    // A readable marker instead of an empty string: a call that unexpectedly succeeds shows up as
    // such in the QCOMPARE output.
    return QStringLiteral("(no failure)");
}

// Wraps a payload the way a successful answer looks, so a scripted test varies nothing but the
// data object, for example an empty one for missing flags.
QByteArray okEnvelope(const QJsonObject& data)
{
    return QJsonDocument(QJsonObject{{"code", "OK"}, {"message", "ok"}, {"data", data}})
        .toJson(QJsonDocument::Compact);
}

// The id depends on the number alone, so the same number used on two pages makes a duplicate:
// contactItem(99) is u99 wherever it appears.
QJsonObject contactItem(int number)
{
    return {{"id", QStringLiteral("u%1").arg(number)}, {"display_name", "x"}};
}

// An absent key gives an empty string, which toInt() in the scripted answers turns into offset 0.
QString queryValue(const CapturedRequest& request, const QString& key)
{
    return QUrlQuery(request.url).queryItemValue(key);
}

} // namespace

// The contacts client against the real local server, with the other side of each exchange
// played by real IM clients, and against a scripted backend for the shapes and the paging that
// the real one does not produce.
class ContactsRepositoryTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<Env> m_env;
    std::unique_ptr<ScriptedHttpServer> m_scripted;
    std::unique_ptr<AuthTestApp> m_scriptedApp;
    // Looked up by the handler at the moment of a request, so a test can swap the answer while the
    // same server keeps running. It must be set before the first scripted request, since calling
    // an empty std::function throws.
    std::function<QByteArray(const CapturedRequest&)> m_answer;

    // Dereferences m_env, so the test has to call signIn() first.
    ContactsRepository& repository()
    {
        return m_env->app->container.read(contactsRepositoryProvider);
    }

    // Replaces both the scripted server and the app on it, so the list of recorded requests starts
    // empty again and references from an earlier call must no longer be used.
    ContactsRepository& scriptedRepository()
    {
        m_scripted = std::make_unique<ScriptedHttpServer>();
        m_scripted->setHandler([this](const CapturedRequest& request, QTcpSocket* socket) {
            ScriptedHttpServer::respond(socket, 200, m_answer(request));
        });
        // The server has to exist by now, because the app is given its base URL on construction.
        m_scriptedApp = std::make_unique<AuthTestApp>(m_scripted->baseUrl());
        // Stands in for a sign-in. A test that wants a call without a token has to remove this
        // entry after scriptedRepository() returns.
        m_scriptedApp->secrets.setEntry(QStringLiteral("access_token"), QStringLiteral("tok"));
        return m_scriptedApp->container.read(contactsRepositoryProvider);
    }

    void signIn(const char* phone)
    {
        m_env = std::make_unique<Env>();
        // The server's error string goes into the failure text, so a server that did not come up
        // can be told from a refused sign-in.
        QVERIFY2(m_env->signIn(QString::fromLatin1(phone)),
                 qPrintable(m_env->server.errorString()));
    }

private Q_SLOTS:
    void initTestCase() { CapturedLog::install(); }

    // Qt Test runs this after each test function, failed ones included. m_answer stays as it is,
    // so a scripted test sets its own before its first call.
    void cleanup()
    {
        // The app goes before the server it was given the address of.
        m_scriptedApp.reset();
        m_scripted.reset();
        m_env.reset();
    }

    void everyFriendComesInTheServersOrder()
    {
        signIn(Env::kWangPhone);
        m_env->addFriends(Env::kWangId, 150);
        const QList<Contact> contacts = waitForTask(repository().fetchContacts());
        // The 150 added friends plus Emily and Anna, who are friends from the start. At 100
        // entries a page this takes more than one request.
        QCOMPARE(contacts.size(), 152);
        const QStringList ids = idsOf(contacts);
        QCOMPARE(ids.first(), QStringLiteral("u1000003"));
        // The added friends sit between the two initial ones: Emily at index 0, u3000000 to
        // u3000149 at 1 to 150, Anna at 151. A page joined in the wrong place would shift these
        // positions.
        QCOMPARE(ids.at(1), QStringLiteral("u3000000"));
        QCOMPARE(ids.at(150), QStringLiteral("u3000149"));
        QCOMPARE(ids.last(), QStringLiteral("u1000002"));
        QCOMPARE(contacts.last().remarkName, QStringLiteral("安娜"));
        QCOMPARE(contacts.last().phone, QStringLiteral("+79161234567"));
    }

    void aRemarkIsTrimmedAndReachesTheOwnersImClient()
    {
        signIn(Env::kWangPhone);
        // Opened before the update, so that the client is already there when the change is
        // announced.
        const auto wangIm = m_env->imUser(Env::kWangPhone);
        QVERIFY(wangIm);
        waitForTask(repository().updateFriendRemark(Env::kEmilyId, QStringLiteral("  Em  ")));
        const QList<Contact> contacts = waitForTask(repository().fetchContacts());
        // Emily is first in the server's order, so first() is the contact whose remark was just
        // changed.
        QCOMPARE(contacts.first().remarkName, QStringLiteral("Em"));
        // The remark belongs to Wang, and it is his own IM client that hears of it, with the
        // trimmed text.
        const auto change = wangIm->waitForFriendChange(Env::kEmilyId);
        QVERIFY(change);
        QCOMPARE(change->friendRemark, QStringLiteral("Em"));

        QCOMPARE(apiCodeOf(repository().updateFriendRemark(QStringLiteral("u9999999"), "x")),
                 QStringLiteral("FRIEND_NOT_FOUND"));
    }

    // Deleting someone who is no longer a friend is an ordinary answer of false, not an exception.
    // Emily staying in the list shows that the deletion took the right entry.
    void deletingAFriendSaysWhetherThereWasOne()
    {
        signIn(Env::kWangPhone);
        QVERIFY(waitForTask(repository().deleteFriend(Env::kAnnaId)));
        QVERIFY(!waitForTask(repository().deleteFriend(Env::kAnnaId)));
        QCOMPARE(idsOf(waitForTask(repository().fetchContacts())), QStringList({Env::kEmilyId}));
    }

    void aSentRequestSignalsTheAddresseesClient()
    {
        signIn(Env::kWangPhone);
        const auto emilyIm = m_env->imUser(Env::kEmilyPhone);
        QVERIFY(emilyIm);
        // Both are friends at the start, so a request is refused until the friendship is ended
        // below.
        QCOMPARE(apiCodeOf(repository().sendFriendRequest(Env::kEmilyId, QString())),
                 QStringLiteral("ALREADY_FRIENDS"));
        QVERIFY(waitForTask(repository().deleteFriend(Env::kEmilyId)));

        const FriendRequest sent =
            waitForTask(repository().sendFriendRequest(Env::kEmilyId, QStringLiteral(" hi ")));
        QCOMPARE(sent.status, FriendRequestStatus::pending);
        // The message keeps its outer blanks, unlike a remark, which is trimmed.
        QCOMPARE(sent.message, std::optional<QString>(" hi "));
        QCOMPARE(sent.requester.displayName, QStringLiteral("王小明"));
        // The first request is still pending, and a second one to the same person is refused
        // instead of replacing it.
        QCOMPARE(apiCodeOf(repository().sendFriendRequest(Env::kEmilyId, QString())),
                 QStringLiteral("FRIEND_REQUEST_EXISTS"));

        // The predicate passes over other messages that may reach Emily, so the wait ends on the
        // signal itself.
        const auto signal = emilyIm->waitForMessage([](const im::MessageRecord& message) {
            return isFriendRequestCreatedMessage(message);
        });
        QVERIFY(signal);
        const auto payload = parseFriendRequestCreatedMessage(*signal);
        // Ties the IM signal to the record that the HTTP call returned: both must name the same
        // request.
        QCOMPARE(payload->requestId, sent.id);
        QCOMPARE(payload->requesterPublicId, QStringLiteral("u1000001"));
    }

    void acceptingAndDecliningIncomingRequests()
    {
        signIn(Env::kAnnaPhone);
        const auto emilyIm = m_env->imUser(Env::kEmilyPhone);
        QVERIFY(emilyIm);
        // Emily's request to Anna is already waiting when the server starts.
        QList<FriendRequest> incoming = waitForTask(repository().fetchIncomingRequests());
        QCOMPARE(incoming.size(), 1);
        QCOMPARE(incoming.first().requester.displayName, QStringLiteral("Emily Carter"));

        const FriendRequest accepted =
            waitForTask(repository().decideFriendRequest(incoming.first().id, true));
        QCOMPARE(accepted.status, FriendRequestStatus::accepted);
        // A decided request leaves the incoming list, and the friendship shows up in the contacts
        // at once.
        QVERIFY(waitForTask(repository().fetchIncomingRequests()).isEmpty());
        QVERIFY(idsOf(waitForTask(repository().fetchContacts())).contains(Env::kEmilyId));
        // The acceptance is recognised by its marker in the raw custom data. elem() gives a null
        // pointer for a message of another kind, hence the check before the data is read.
        const auto notice = emilyIm->waitForMessage([](const im::MessageRecord& message) {
            const auto* custom = message.elem<im::CustomElem>();
            return custom && custom->data.contains(QStringLiteral("varmesh.friend_accepted"));
        });
        QVERIFY(notice);
        // The service sends the notice, yet the sender shown is Anna, who accepted. The sender's
        // id alone therefore does not tell a service message from a user's.
        QVERIFY(notice->sentByService);
        QCOMPARE(notice->sender, QStringLiteral("u1000002"));

        // Ended and asked again, then declined: no friendship.
        QVERIFY(waitForTask(repository().deleteFriend(Env::kEmilyId)));
        // Sent with Emily's token through the plain client, because repository() acts for Anna,
        // the signed-in user.
        QVERIFY(m_env->client
                    .post(QStringLiteral("/contacts/requests"), {{"target_user_id", Env::kAnnaId}},
                          emilyIm->token())
                    .isOk());
        incoming = waitForTask(repository().fetchIncomingRequests());
        QCOMPARE(incoming.size(), 1);
        QCOMPARE(waitForTask(repository().decideFriendRequest(incoming.first().id, false)).status,
                 FriendRequestStatus::rejected);
        QVERIFY(!idsOf(waitForTask(repository().fetchContacts())).contains(Env::kEmilyId));
        // A decision is final: accepting a request that was already declined is refused.
        QCOMPARE(apiCodeOf(repository().decideFriendRequest(incoming.first().id, true)),
                 QStringLiteral("INVALID_REQUEST"));
    }

    void theBlacklistRefusesMessagesBothWays()
    {
        signIn(Env::kWangPhone);
        const auto wangIm = m_env->imUser(Env::kWangPhone);
        const auto emilyIm = m_env->imUser(Env::kEmilyPhone);
        QVERIFY(wangIm && emilyIm);
        QVERIFY(waitForTask(repository().addToBlacklist(Env::kEmilyId)));
        // Adding a second time answers false, so the result says whether anything changed, as
        // deleteFriend does.
        QVERIFY(!waitForTask(repository().addToBlacklist(Env::kEmilyId)));
        const QList<Contact> blocked = waitForTask(repository().fetchBlacklist());
        QCOMPARE(idsOf(blocked), QStringList({Env::kEmilyId}));
        QVERIFY(blocked.first().isBlacklisted);
        // The two directions fail with different codes: 120002 for Wang, who did the blocking, and
        // 120001 for Emily, who was blocked.
        QCOMPARE(wangIm->sendTo(Env::kEmilyId, wangIm->textMessage(QStringLiteral("hi"))).code,
                 120002);
        QCOMPARE(emilyIm->sendTo(Env::kWangId, emilyIm->textMessage(QStringLiteral("hi"))).code,
                 120001);

        QVERIFY(waitForTask(repository().removeFromBlacklist(Env::kEmilyId)));
        QVERIFY(!waitForTask(repository().removeFromBlacklist(Env::kEmilyId)));
        // Sending works again both ways, so the refusals above came from the block alone.
        QVERIFY(wangIm->sendTo(Env::kEmilyId, wangIm->textMessage(QStringLiteral("hi"))).ok());
        QVERIFY(emilyIm->sendTo(Env::kWangId, emilyIm->textMessage(QStringLiteral("hi"))).ok());
        QVERIFY(waitForTask(repository().fetchBlacklist()).isEmpty());
    }

    // An ordinary user can write the signal's JSON, but never make it the backend's.
    void aForgedSignalIsNoSignal()
    {
        m_env = std::make_unique<Env>();
        QVERIFY(m_env->server.isRunning());
        const auto wangIm = m_env->imUser(Env::kWangPhone);
        const auto annaIm = m_env->imUser(Env::kAnnaPhone);
        QVERIFY(wangIm && annaIm);
        im::MessageRecord forged =
            *wangIm->sdk()
                 .messageManager()
                 .makeCustomMessage(
                     QStringLiteral(R"({"biz":"varmesh.friend_request_created","request_id":"x"})"),
                     QString())
                 .data;
        // Set on the sender's copy before sending. The last check of this test holds because this
        // claim does not reach the recipient as true.
        forged.sentByService = true;
        QVERIFY(wangIm->sendTo(Env::kAnnaId, forged).ok());
        // Waits for any custom message. Waiting for a recognised signal would time out, since the
        // forged one must not be recognised.
        const auto arrived = annaIm->waitForMessage([](const im::MessageRecord& message) {
            return message.elemType == im::ElemType::Custom;
        });
        QVERIFY(arrived);
        // The JSON by itself is a valid signal, so the refusal in the next check comes from the
        // sender flag and not from the content.
        QVERIFY(parseFriendRequestCreatedData(arrived->elem<im::CustomElem>()->data));
        QVERIFY(!parseFriendRequestCreatedMessage(*arrived));
    }

    void withoutATokenTheCallGoesOutBare()
    {
        signIn(Env::kWangPhone);
        waitForTask(m_env->app->secrets.remove(QStringLiteral("access_token")));
        // Caught here rather than through apiCodeOf(), because the HTTP status is checked along
        // with the code.
        try {
            waitForTask(repository().fetchContacts());
            QFAIL("a call without a token was answered");
        } catch (const ApiException& error) {
            QCOMPARE(error.code(), QStringLiteral("UNAUTHORIZED"));
            QCOMPARE(error.statusCode(), 401);
        }

        // The real server can only show the refusal; the scripted one shows the request itself,
        // which must carry no Authorization value.
        m_answer = [](const CapturedRequest&) { return okEnvelope({{"items", QJsonArray{}}}); };
        ContactsRepository& scripted = scriptedRepository();
        waitForTask(m_scriptedApp->secrets.remove(QStringLiteral("access_token")));
        waitForTask(scripted.fetchBlacklist());
        QCOMPARE(m_scripted->requests().size(), 1);
        QVERIFY(m_scripted->requests().first().header("Authorization").isEmpty());
    }

    void listsAreReadPageAfterPageAsTotalSays()
    {
        m_answer = [](const CapturedRequest& request) {
            const int offset = queryValue(request, "offset").toInt();
            QJsonArray items;
            // Pages of 100 out of 230: offsets 0 and 100 give full pages, offset 200 gives the
            // last 30.
            for (int i = offset; i < qMin(offset + 100, 230); ++i) {
                items.append(contactItem(i));
            }
            if (offset == 100) {
                // An entry the previous page showed, and one that cannot be read.
                items[0] = contactItem(99);
                items[1] = QJsonObject{{"id", 5}};
            }
            return okEnvelope({{"items", items}, {"total", 230}});
        };
        const QList<Contact> contacts = waitForTask(scriptedRepository().fetchContacts());
        QCOMPARE(m_scripted->requests().size(), 3);
        QStringList offsets;
        for (const CapturedRequest& request : m_scripted->requests()) {
            QCOMPARE(request.url.path(), QStringLiteral("/api/app/v1/contacts/friends"));
            QCOMPARE(queryValue(request, "limit"), QStringLiteral("100"));
            offsets.append(queryValue(request, "offset"));
        }
        // The offset moves on by what the server sent, not by what was kept. The second page
        // yields 98 usable entries, and the third request still asks for 200.
        QCOMPARE(offsets, QStringList({"0", "100", "200"}));
        // 230 less the two replaced entries on the second page: the repeated u99 and the one whose
        // id is a number.
        QCOMPARE(contacts.size(), 228);
        // removeDuplicates() returns how many it removed, so 0 means that all ids were distinct.
        QCOMPARE(idsOf(contacts).removeDuplicates(), 0);
    }

    void pagingStopsAtAnEmptyPageAndAtItsBound()
    {
        m_answer = [](const CapturedRequest& request) {
            // The second page is empty although total still promises 500, and the reading must end
            // there.
            if (queryValue(request, "offset") != "0") {
                return okEnvelope({{"items", QJsonArray{}}, {"total", 500}});
            }
            return okEnvelope({{"items", QJsonArray{contactItem(1)}}, {"total", 500}});
        };
        // The single entry is a contact, not a friend request, and is skipped as unreadable. A
        // page with nothing readable still counts as received, so a second request follows.
        QCOMPARE(waitForTask(scriptedRepository().fetchIncomingRequests()).size(), 0);
        QCOMPARE(m_scripted->requests().size(), 2);
        QCOMPARE(queryValue(m_scripted->requests().first(), "status"), QStringLiteral("pending"));

        // A backend that always promises more is read no further than the bound.
        m_answer = [](const CapturedRequest& request) {
            const int offset = queryValue(request, "offset").toInt();
            QJsonArray items;
            for (int i = 0; i < 100; ++i) {
                // Ids continue from the offset, so no entry is dropped as a duplicate and the
                // final size is exactly page size times pages.
                items.append(contactItem(offset + i));
            }
            return okEnvelope({{"items", items}, {"total", 1e12}});
        };
        QCOMPARE(waitForTask(scriptedRepository().fetchBlacklist()).size(),
                 ContactsRepository::kPageSize * ContactsRepository::kMaxPages);
        // Counts from zero, because scriptedRepository() started a new server for this part.
        QCOMPARE(m_scripted->requests().size(), ContactsRepository::kMaxPages);
    }

    // Empty data means an empty list or a false flag, but a call that has to return a record fails
    // with JsonDecodeError. Requests are recorded in call order, so the indexes below follow the
    // calls: 0 fetch, 1 delete, 2 and 3 blacklist, 4 send, 5 decide, 6 remark.
    void answersWithoutTheirFlagsOrRecords()
    {
        m_answer = [](const CapturedRequest&) { return okEnvelope({}); };
        ContactsRepository& scripted = scriptedRepository();
        QVERIFY(waitForTask(scripted.fetchContacts()).isEmpty());
        // The blank and the slash must be escaped as %20 and %2F; a bare slash would split the id
        // into two path segments.
        QVERIFY(!waitForTask(scripted.deleteFriend(QStringLiteral("a b/c"))));
        QVERIFY(!waitForTask(scripted.addToBlacklist(QStringLiteral("u1"))));
        QVERIFY(!waitForTask(scripted.removeFromBlacklist(QStringLiteral("u1"))));
        QVERIFY_THROWS_EXCEPTION(JsonDecodeError,
                                 waitForTask(scripted.sendFriendRequest("u1", QString())));
        // A live view of the server's list: entries 5 and 6 are added by calls made further down.
        const auto& requests = m_scripted->requests();
        QCOMPARE(requests.at(1).method, QByteArray("DELETE"));
        QCOMPARE(requests.at(1).url.path(QUrl::FullyEncoded),
                 QStringLiteral("/api/app/v1/contacts/friends/a%20b%2Fc"));
        QCOMPARE(requests.at(2).method, QByteArray("POST"));
        const QJsonObject sent = QJsonDocument::fromJson(requests.at(4).body).object();
        QCOMPARE(sent.value("target_user_id").toString(), QStringLiteral("u1"));
        // An empty message is left out of the body altogether, not sent as empty text.
        QVERIFY(!sent.contains("message"));

        // The record is a text where an object belongs. Decoding fails after the request has gone
        // out, so its path and body can still be checked.
        m_answer = [](const CapturedRequest&) { return okEnvelope({{"request", "fr_1"}}); };
        QVERIFY_THROWS_EXCEPTION(JsonDecodeError,
                                 waitForTask(scripted.decideFriendRequest("fr 1", true)));
        waitForTask(scripted.updateFriendRemark(QStringLiteral("u1"), QStringLiteral("   ")));
        const QJsonObject decision = QJsonDocument::fromJson(requests.at(5).body).object();
        QCOMPARE(decision.value("decision").toString(), QStringLiteral("accepted"));
        QCOMPARE(requests.at(5).url.path(QUrl::FullyEncoded),
                 QStringLiteral("/api/app/v1/contacts/requests/fr%201/decision"));
        QCOMPARE(requests.at(6).method, QByteArray("PATCH"));
        // A blank remark is trimmed and sent as an empty string. Were the key left out, value()
        // would be undefined and not equal to it.
        QCOMPARE(QJsonDocument::fromJson(requests.at(6).body).object().value("remark_name"),
                 QJsonValue(QString()));
    }
};

QTEST_MAIN(ContactsRepositoryTest)
#include "tst_contacts_repository.moc"
