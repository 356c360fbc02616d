/*
 * Checks how contact data is decoded and derived from, without a server. Small builders produce
 * one valid JSON object each, and a test changes or removes a key to see whether the decoder
 * accepts, defaults or throws. The decoded contacts then feed the name and initials rules, the
 * remark lookup of the list state and the page decoder, which skips bad entries but fails on a bad
 * list. The last tests feed the same signal text in with and without the service flag, to show
 * that the flag and the element type count as well as the JSON.
 */
#include "app/core/logger/captured_log.h"
#include "core/network/json_decode_error.h"
#include "features/contacts/data/contact_list_page.h"
#include "features/contacts/models/contact.h"
#include "features/contacts/models/contacts_state.h"
#include "features/contacts/models/friend_request.h"
#include "features/contacts/utils/friend_request_signal.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>
#include <QTimeZone>

namespace {

// A complete contact that decodes. Keys in extra replace the defaults, so a malformed row differs
// from a good contact in a single value.
QJsonObject contactJson(const QJsonObject& extra = {})
{
    QJsonObject json{{"id", "u1"},
                     {"display_name", "Anna"},
                     {"remark_name", " Аня "},
                     {"phone", "+79161234567"},
                     {"avatar_url", "https://x/a.png"},
                     {"is_blacklisted", true},
                     {"created_at", "2024-05-01T08:30:00.000Z"},
                     {"updated_at", "2024-05-02T08:30:00.000Z"}};
    for (auto it = extra.begin(); it != extra.end(); ++it) {
        // insert() overwrites an existing key, which is what lets {"id", 1000001} take the place
        // of "u1".
        json.insert(it.key(), it.value());
    }
    return json;
}

// One party of a request, with a null phone, so the tests that decode a request also show that
// null is accepted there.
QJsonObject side(const QString& id)
{
    return {{"id", id}, {"display_name", "Emily"}, {"phone", QJsonValue::Null}};
}

// A complete pending request. It has no decided_at, which an undecided request may lack; tests add
// the key when they need it.
QJsonObject requestJson(const QJsonObject& extra = {})
{
    QJsonObject json{{"id", "fr_1"},
                     {"requester", side("u3")},
                     {"addressee", side("u2")},
                     {"message", "hi"},
                     {"status", "pending"},
                     {"created_at", "2024-05-01T08:30:00.000Z"},
                     {"updated_at", "2024-05-01T08:30:00.000Z"}};
    for (auto it = extra.begin(); it != extra.end(); ++it) {
        json.insert(it.key(), it.value());
    }
    return json;
}

// Removes a key from its own copy. requestJson() can replace a value but not leave a key out, and
// a missing key is a different case from a null one.
QJsonObject without(QJsonObject json, const QString& key)
{
    json.remove(key);
    return json;
}

Contact named(const QString& id, const QString& displayName, const QString& remark)
{
    Contact contact;
    contact.id = id;
    contact.displayName = displayName;
    contact.remarkName = remark;
    return contact;
}

// The flag is a parameter because the same data has to be judged differently depending on who sent
// it.
im::MessageRecord customMessage(const QString& data, bool sentByService)
{
    im::MessageRecord message;
    message.setElement(im::CustomElem{data, {}, {}});
    message.sentByService = sentByService;
    return message;
}

// Two raw strings joined by the compiler into one JSON object, with all the fields the parser
// reads.
const QString kSignalData =
    QStringLiteral(R"({"biz":"varmesh.friend_request_created","version":1,"request_id":"fr_1",)"
                   R"("requester_public_id":"u3","requester_name":"Emily"})");

} // namespace

// The contact and friend-request records, the friend-list state, one page of a list answer and
// the friend-request signal, each against the backend's and the IM service's real shapes and
// their malformed variants.
class ContactsModelsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { CapturedLog::install(); }

    void contactReadsEveryKey()
    {
        const Contact contact = Contact::fromJson(contactJson());
        QCOMPARE(contact.id, QStringLiteral("u1"));
        // Decoding keeps the blanks of the remark; trimming is left to preferredName() and to the
        // lookup in the state.
        QCOMPARE(contact.remarkName, QStringLiteral(" Аня "));
        QCOMPARE(contact.avatarUrl, std::optional<QString>("https://x/a.png"));
        QVERIFY(contact.isBlacklisted);
        // The trailing Z is read as UTC, so the comparison does not depend on the time zone of the
        // machine.
        QCOMPARE(contact.createdAtDateTime(),
                 QDateTime(QDate(2024, 5, 1), QTime(8, 30), QTimeZone::utc()));
        // What toJson() writes must read back as an equal contact, blanks in the remark and both
        // dates included.
        QCOMPARE(Contact::fromJson(contact.toJson()), contact);

        // The lenient side of the decoder: a null name becomes empty text, an empty avatar URL
        // counts as none, and a missing flag means false.
        const Contact bare = Contact::fromJson(
            {{"id", "u9"}, {"display_name", QJsonValue::Null}, {"avatar_url", ""}});
        QCOMPARE(bare.displayName, QString());
        QVERIFY(!bare.avatarUrl);
        QVERIFY(!bare.isBlacklisted);
        QVERIFY(!bare.createdAtMicros);
        const QJsonObject written = bare.toJson();
        // Optional values that are not set are left out of the written object, not written as null
        // or empty.
        QVERIFY(!written.contains("avatar_url"));
        QVERIFY(!written.contains("created_at"));
        QCOMPARE(written.value("phone").toString(), QString());
    }

    void contactRefusesMalformedValues_data()
    {
        QTest::addColumn<QJsonObject>("json");
        // The id is the one key a contact cannot do without, and a null id is refused like a
        // missing one.
        QTest::newRow("no id") << QJsonObject{{"display_name", "x"}};
        QTest::newRow("null id") << QJsonObject{{"id", QJsonValue::Null}};
        // Numbers are not converted to text: an id of 1000001 is refused, not read as "1000001".
        QTest::newRow("numeric id") << contactJson({{"id", 1000001}});
        QTest::newRow("name a number") << contactJson({{"display_name", 5}});
        // The text "true" is not taken for the flag either. A key may be missing, but a value of
        // the wrong type fails the whole contact.
        QTest::newRow("flag a text") << contactJson({{"is_blacklisted", "true"}});
        QTest::newRow("avatar an object") << contactJson({{"avatar_url", QJsonObject{}}});
        QTest::newRow("date not ISO") << contactJson({{"created_at", "yesterday"}});
        // The shape is right but the day does not exist, so checking the pattern alone would not
        // be enough.
        QTest::newRow("date impossible") << contactJson({{"updated_at", "2024-02-30T00:00:00Z"}});
        QTest::newRow("date a number") << contactJson({{"created_at", 1714552200}});
    }

    void contactRefusesMalformedValues()
    {
        QFETCH(QJsonObject, json);
        // The exception type matters: ContactListPage has to catch a failed entry in order to skip
        // it.
        QVERIFY_THROWS_EXCEPTION(JsonDecodeError, Contact::fromJson(json));
    }

    void preferredNameAndInitials_data()
    {
        QTest::addColumn<QString>("displayName");
        QTest::addColumn<QString>("remark");
        QTest::addColumn<QString>("preferred");
        QTest::addColumn<QString>("initials");
        // Covers the order of choice: the trimmed remark, then the trimmed display name, then the
        // id. Initials are the first two characters of whichever was chosen.
        QTest::newRow("remark wins, trimmed") << "Anna"
                                              << "  Аня  "
                                              << "Аня"
                                              << "Ан";
        // A remark of blanks alone counts as no remark, so the display name is used, trimmed as
        // well.
        QTest::newRow("blank remark") << " Emily "
                                      << "   "
                                      << "Emily"
                                      << "Em";
        // The id comes from the test body, which gives each contact u1000001.
        QTest::newRow("nothing: the id") << ""
                                         << ""
                                         << "u1000001"
                                         << "u1";
        // A name of one character gives one initial, with nothing read past its end.
        QTest::newRow("one unit") << "王"
                                  << ""
                                  << "王"
                                  << "王";
        // Initials are taken as written: "em" and not "EM".
        QTest::newRow("case kept") << "emily"
                                   << ""
                                   << "emily"
                                   << "em";
        // Two code points: an emoji is never cut into a lone surrogate.
        QTest::newRow("emoji first") << "😀xy"
                                     << ""
                                     << "😀xy"
                                     << "😀x";
        QTest::newRow("emoji second") << "a😀"
                                      << ""
                                      << "a😀"
                                      << "a😀";
        // Each emoji takes two UTF-16 units. The first two units would give one emoji, while two
        // code points give both, which is four units of the six.
        QTest::newRow("two emoji of three") << "😀😁😂"
                                            << ""
                                            << "😀😁😂"
                                            << "😀😁";
    }

    void preferredNameAndInitials()
    {
        QFETCH(QString, displayName);
        QFETCH(QString, remark);
        QFETCH(QString, preferred);
        QFETCH(QString, initials);
        const Contact contact = named(QStringLiteral("u1000001"), displayName, remark);
        QCOMPARE(contact.preferredName(), preferred);
        QCOMPARE(contact.initials(), initials);
    }

    void stateFindsRemarksAndClearsTheErrorKey()
    {
        // u1 is in the list twice on purpose: the lookup must return the first entry's remark,
        // "Аня", and not the "x" of the later one.
        const ContactsState state =
            ContactsState().copyWith(ContactsStatus::loaded,
                                     QList<Contact>{named("u1", "A", "  Аня "),
                                                    named("u2", "B", "  "), named("u1", "C", "x")},
                                     QStringLiteral("errorRequestFailed"));
        QCOMPARE(state.remarkForUserId("u1"), std::optional<QString>("Аня"));
        // A blank remark and an unknown user give the same answer, no remark, so a caller can fall
        // back in one way for both.
        QCOMPARE(state.remarkForUserId("u2"), std::nullopt);
        QCOMPARE(state.remarkForUserId("u3"), std::nullopt);

        // Without arguments the status and contacts carry over, but the error key does not: an
        // error lasts for one state unless it is passed again.
        const ContactsState next = state.copyWith();
        QCOMPARE(next.status(), ContactsStatus::loaded);
        QCOMPARE(next.count(), 3);
        QVERIFY(!next.errorKey());
        QCOMPARE(next.remarkForUserId("u1"), std::optional<QString>("Аня"));

        // A new list is looked up, not the one before it; equal lists make equal states.
        const ContactsState renamed = next.copyWith(
            std::nullopt, QList<Contact>{named("u2", "B", "Бо"), named("u1", "A", "")});
        // u1 now has an empty remark. A lookup table carried over from the former state would
        // still answer "Аня".
        QCOMPARE(renamed.remarkForUserId("u1"), std::nullopt);
        QCOMPARE(renamed.remarkForUserId("u2"), std::optional<QString>("Бо"));
        QCOMPARE(ContactsState().remarkForUserId("u1"), std::nullopt);
        // A state built separately from the same contacts is equal, so equality goes by content; a
        // changed list alone makes two states differ.
        QVERIFY(renamed == next.copyWith(std::nullopt, renamed.contacts()));
        QVERIFY(!(renamed == next));
    }

    void friendRequestReadsItsKeys()
    {
        // The status is read without regard to case: "ACCEPTED" becomes accepted.
        const FriendRequest request = FriendRequest::fromJson(
            requestJson({{"status", "ACCEPTED"}, {"decided_at", "2024-05-01T09:00:00Z"}}));
        QCOMPARE(request.id, QStringLiteral("fr_1"));
        QCOMPARE(request.requester.displayName, QStringLiteral("Emily"));
        QCOMPARE(request.status, FriendRequestStatus::accepted);
        QCOMPARE(request.message, std::optional<QString>("hi"));

        // An unknown status is not an error but falls back to pending, so a request with a newer
        // status can still be read.
        QCOMPARE(FriendRequest::fromJson(requestJson({{"status", "expired"}})).status,
                 FriendRequestStatus::pending);
        // An empty message stays an empty message, and a missing one is nullopt. This differs from
        // a contact's avatar URL, where empty text counts as none.
        QCOMPARE(FriendRequest::fromJson(requestJson({{"message", ""}})).message,
                 std::optional<QString>(""));
        QCOMPARE(FriendRequest::fromJson(without(requestJson(), "message")).message, std::nullopt);
        // Null is taken as not decided yet, the same as leaving the key out.
        QCOMPARE(FriendRequest::fromJson(requestJson({{"decided_at", QJsonValue::Null}})).id,
                 QStringLiteral("fr_1"));
    }

    void friendRequestRefusesMalformedValues_data()
    {
        QTest::addColumn<QJsonObject>("json");
        QTest::newRow("no id") << without(requestJson(), "id");
        QTest::newRow("no requester") << without(requestJson(), "requester");
        QTest::newRow("no addressee") << without(requestJson(), "addressee");
        QTest::newRow("addressee a text") << requestJson({{"addressee", "u2"}});
        // Both parties need an id, by the same rule as a contact, so an empty object is not a
        // usable party.
        QTest::newRow("addressee without id") << requestJson({{"addressee", QJsonObject{}}});
        QTest::newRow("requester phone a number")
            << requestJson({{"requester", QJsonObject{{"id", "u3"}, {"phone", 7}}}});
        // A missing status is refused although an unknown one is accepted as pending: the fallback
        // covers the value, not the key.
        QTest::newRow("no status") << without(requestJson(), "status");
        // Both dates are required here, while a contact is read without them.
        QTest::newRow("no created_at") << without(requestJson(), "created_at");
        QTest::newRow("no updated_at") << without(requestJson(), "updated_at");
        // An optional key is still checked once it is present: null passes, but text that is no
        // date does not.
        QTest::newRow("decided_at not ISO") << requestJson({{"decided_at", "soon"}});
        QTest::newRow("message a number") << requestJson({{"message", 1}});
    }

    void friendRequestRefusesMalformedValues()
    {
        QFETCH(QJsonObject, json);
        QVERIFY_THROWS_EXCEPTION(JsonDecodeError, FriendRequest::fromJson(json));
    }

    // An unreadable entry costs only itself, and the log names neither its content nor its
    // person.
    void aPageSkipsUnreadableEntries()
    {
        // Drops what earlier tests logged, so the checks on the text below see the lines of this
        // page alone. Calling install() again gives access to the same log.
        CapturedLog::install().clear();
        // Two good entries around two bad ones: 42 is no object at all, and the contact at index 2
        // has an unreadable date.
        const QJsonObject data{
            {"items", QJsonArray{contactJson({{"id", "u1"}}), 42,
                                 contactJson({{"id", "u2"}, {"created_at", "not a date"}}),
                                 contactJson({{"id", "u3"}})}},
            {"total", 4}};
        const auto page = ContactListPage<Contact>::decode(data, Contact::fromJson, "contact");
        QCOMPARE(page.items.size(), 2);
        QCOMPARE(page.items.at(0).id, QStringLiteral("u1"));
        QCOMPARE(page.items.at(1).id, QStringLiteral("u3"));
        // Counts the entries as sent, the two skipped ones included. Paging depends on this
        // number, because the next offset must step over unreadable entries too.
        QCOMPARE(page.received, 4);
        QCOMPARE(page.total, std::optional<qint64>(4));
        const QString log = CapturedLog::install().text();
        // Positions are counted from zero: 1 is the 42 and 2 is the contact with the bad date.
        QVERIFY(log.contains(QStringLiteral("position 1")));
        QVERIFY(log.contains(QStringLiteral("position 2")));
        // The skipped contact did carry this phone number and the name Anna, so their absence from
        // the log is a real check.
        QVERIFY(!log.contains(QStringLiteral("+79161234567")));
        QVERIFY(!log.contains(QStringLiteral("Anna")));
    }

    void aPageReadsItsTotalWithCare_data()
    {
        QTest::addColumn<QJsonValue>("total");
        // Here -1 means that no total was read, to match the value_or(-1) in the test body.
        QTest::addColumn<qint64>("expected");
        QTest::newRow("whole") << QJsonValue(150) << qint64(150);
        QTest::newRow("absent") << QJsonValue(QJsonValue::Undefined) << qint64(-1);
        QTest::newRow("text") << QJsonValue("150") << qint64(-1);
        // A fraction is not rounded to a whole number; the total is dropped and the page still
        // decodes.
        QTest::newRow("fraction") << QJsonValue(1.5) << qint64(-1);
        QTest::newRow("negative") << QJsonValue(-1) << qint64(-1);
        // Far outside the range of qint64. Converting such a double is undefined behaviour in C++,
        // so the range has to be checked before the conversion.
        QTest::newRow("huge") << QJsonValue(1e300) << qint64(-1);
    }

    void aPageReadsItsTotalWithCare()
    {
        QFETCH(QJsonValue, total);
        QFETCH(qint64, expected);
        QJsonObject data{{"items", QJsonArray{}}};
        // The undefined row stands for a missing key, so nothing is inserted for it.
        if (!total.isUndefined()) {
            data.insert("total", total);
        }
        const auto page = ContactListPage<Contact>::decode(data, Contact::fromJson, "contact");
        QCOMPARE(page.total.value_or(-1), expected);
    }

    // An object in place of the list fails the page as a whole, since there are no entries to skip
    // one by one. A null list is read as an empty page.
    void aPageThatIsNoListFailsWhole()
    {
        QVERIFY_THROWS_EXCEPTION(JsonDecodeError,
                                 ContactListPage<Contact>::decode({{"items", QJsonObject{}}},
                                                                  Contact::fromJson, "contact"));
        QCOMPARE(ContactListPage<Contact>::decode({{"items", QJsonValue::Null}}, Contact::fromJson,
                                                  "contact")
                     .received,
                 0);
    }

    void signalData_data()
    {
        QTest::addColumn<QString>("data");
        QTest::addColumn<bool>("isSignal");
        QTest::addColumn<QString>("requestId");
        QTest::newRow("full") << kSignalData << true << "fr_1";
        // The biz value alone makes a signal, and whitespace around the JSON is allowed. The
        // missing request id is read as empty text.
        QTest::newRow("only biz, blanks around")
            << "  \n{\"biz\":\"varmesh.friend_request_created\"}\t " << true << "";
        // Null fields are treated like missing ones.
        QTest::newRow("null fields") << R"({"biz":"varmesh.friend_request_created",)"
                                        R"("request_id":null,"requester_name":null})"
                                     << true << "";
        // A field of the wrong type spoils the whole signal instead of being blanked, so a payload
        // in hand has well-typed fields.
        QTest::newRow("request id a number")
            << R"({"biz":"varmesh.friend_request_created","request_id":5})" << false << "";
        QTest::newRow("requester name a number")
            << R"({"biz":"varmesh.friend_request_created","requester_name":5})" << false << "";
        // The biz value must match exactly, upper and lower case included.
        QTest::newRow("biz in another case")
            << R"({"biz":"Varmesh.Friend_Request_Created"})" << false << "";
        QTest::newRow("biz a number") << R"({"biz":1})" << false << "";
        QTest::newRow("another biz") << R"({"biz":"varmesh.friend_accepted"})" << false << "";
        QTest::newRow("array") << "[]" << false << "";
        QTest::newRow("not JSON") << "friend request" << false << "";
        // A valid object followed by one more character is refused as a whole; no leading part is
        // accepted.
        QTest::newRow("trailing text") << kSignalData + "x" << false << "";
        QTest::newRow("blank") << "   " << false << "";
    }

    void signalData()
    {
        QFETCH(QString, data);
        QFETCH(bool, isSignal);
        QFETCH(QString, requestId);
        const auto payload = parseFriendRequestCreatedData(data);
        QCOMPARE(payload.has_value(), isSignal);
        // Refused rows have no payload to read, and has_value() was already compared above.
        if (payload) {
            QCOMPARE(payload->requestId, requestId);
        }
        // From the service, the message reads the same as its data.
        QCOMPARE(isFriendRequestCreatedMessage(customMessage(data, true)), isSignal);
    }

    void onlyTheServiceSendsSignals()
    {
        const auto payload = parseFriendRequestCreatedMessage(customMessage(kSignalData, true));
        QVERIFY(payload);
        QCOMPARE(payload->requesterPublicId, QStringLiteral("u3"));
        // The same data without the service flag is refused, so valid JSON is not enough.
        QVERIFY(!parseFriendRequestCreatedMessage(customMessage(kSignalData, false)));

        im::MessageRecord text;
        // The same JSON as plain text, with the service flag set: a signal must also be a custom
        // element, or a text message quoting it would count.
        text.setElement(im::TextElem{kSignalData});
        text.sentByService = true;
        QVERIFY(!isFriendRequestCreatedMessage(text));
        // No data at all is answered with no payload, not with an exception.
        QVERIFY(!parseFriendRequestCreatedData(std::nullopt));
    }
};

// Needs no GUI application: the tests work on values and JSON alone. The generated code is
// included below because the class with Q_OBJECT is declared in this source file.
QTEST_GUILESS_MAIN(ContactsModelsTest)
#include "tst_contacts_models.moc"
