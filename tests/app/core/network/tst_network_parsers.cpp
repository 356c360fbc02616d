/*
 * Table-driven checks of the text handling around the API client: event stream lines, splitting
 * bytes into lines, masking and cutting for the log, member order in JSON text, and ISO dates. A
 * slot ending in _data fills a table, and the slot of the same name without the ending runs once
 * per row, fetching columns by name. Column names and types must therefore agree between the two.
 * Expected failures are rows too, marked by an empty text, an empty list, a flag or a note kind,
 * depending on the table.
 */
#include "core/network/api_log_masking.h"
#include "core/network/iso_date_time.h"
#include "core/network/json_member_order.h"
#include "core/network/json_text.h"
#include "core/network/sse_line_parser.h"
#include "core/network/text_decode_error.h"
#include "core/network/utf8_line_splitter.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QTimeZone>

Q_DECLARE_METATYPE(SseLineNote::Kind)

namespace {

// Builds a row value from JSON text. Text that does not parse becomes Undefined instead of
// stopping the run.
QJsonValue json(const char* text)
{
    return json_text::parse(QString::fromUtf8(text)).value.value_or(QJsonValue::Undefined);
}

} // namespace

class NetworkParsersTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void sseLines_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("event"); // JSON text of the event, "" for none
        QTest::addColumn<int>("note");      // -1: no note, else the SseLineNote::Kind

        // The kinds are stored as int so that -1 can stand for "no note" in the same column.
        const int none = -1;
        const int nonData = int(SseLineNote::Kind::nonDataLine);
        const int nonObject = int(SseLineNote::Kind::nonObjectPayload);
        const int malformed = int(SseLineNote::Kind::malformedJson);
        QTest::newRow("object with a blank") << "data: {\"type\":\"delta\"}"
                                             << "{\"type\":\"delta\"}" << none;
        QTest::newRow("object without a blank") << "data:{\"a\":1}"
                                                << "{\"a\":1}" << none;
        // Blanks before the field name, after the colon and behind the payload, here a tab, are
        // all dropped.
        QTest::newRow("blanks around") << "  data:   {\"a\":1}\t"
                                       << "{\"a\":1}" << none;
        QTest::newRow("empty line") << ""
                                    << "" << none;
        QTest::newRow("blank line") << "   "
                                    << "" << none;
        // A comment is skipped silently, while the other fields below are skipped with a note.
        QTest::newRow("comment") << ": ping"
                                 << "" << none;
        QTest::newRow("event name") << "event: delta"
                                    << "" << nonData;
        QTest::newRow("id") << "id: 3"
                            << "" << nonData;
        QTest::newRow("retry") << "retry: 100"
                               << "" << nonData;
        // The field name is case-sensitive, so this counts as some other field and its payload is
        // not read.
        QTest::newRow("DATA in capitals") << "DATA: {}"
                                          << "" << nonData;
        // Nothing after the colon is treated like an empty line, not as malformed JSON.
        QTest::newRow("empty payload") << "data:"
                                       << "" << none;
        QTest::newRow("blank payload") << "data:    "
                                       << "" << none;
        // From here to the null row the payload is valid JSON of the wrong type, which is told
        // apart from broken JSON.
        QTest::newRow("list") << "data: [1]"
                              << "" << nonObject;
        QTest::newRow("number") << "data: 7"
                                << "" << nonObject;
        QTest::newRow("text") << "data: \"x\""
                              << "" << nonObject;
        QTest::newRow("null") << "data: null"
                              << "" << nonObject;
        QTest::newRow("broken object") << "data: {\"a\":"
                                       << "" << malformed;
        QTest::newRow("two values") << "data: {} {}"
                                    << "" << malformed;
        // Put in brackets, as a parser might do to read bare values, this payload becomes [1],[2].
        // It must still count as malformed.
        QTest::newRow("two values in a list's clothing") << "data: 1],[2"
                                                         << "" << malformed;
        // The list is not closed, so this is malformed rather than a payload of the wrong type.
        QTest::newRow("words") << "data: [DONE"
                               << "" << malformed;
    }

    void sseLines()
    {
        QFETCH(QString, line);
        QFETCH(QString, event);
        QFETCH(int, note);
        std::optional<SseLineNote> reported;
        // The parser reports a skipped line through the callback and returns no event; the two
        // results are checked separately.
        const auto parsed =
            sse_line_parser::parseLine(line, [&](const SseLineNote& n) { reported = n; });
        if (event.isEmpty()) {
            QVERIFY(!parsed);
        } else {
            QVERIFY(parsed);
            // Comparing compact JSON makes the spacing of the input line irrelevant.
            QCOMPARE(QJsonDocument(parsed->object).toJson(QJsonDocument::Compact), event.toUtf8());
        }
        // Checked for rows with an event as well, so a good line that also raises a note fails.
        QCOMPARE(reported ? int(reported->kind) : -1, note);
    }

    void utf8Lines_data()
    {
        // The chunks are fed one after the other; the lines column holds what must have come out
        // by the end or before the failure.
        QTest::addColumn<QList<QByteArray>>("chunks");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<bool>("fails");

        // LF ends a, CRLF ends b and a lone CR ends c. The last line, d, has no ending and comes
        // from finish().
        QTest::newRow("all endings")
            << QList<QByteArray>{"a\nb\r\nc\rd"} << QStringList{"a", "b", "c", "d"} << false;
        // A CR at the end of one chunk and an LF at the start of the next form one ending, even
        // with an empty chunk between them. Otherwise an empty line would follow a and b.
        QTest::newRow("CRLF split")
            << QList<QByteArray>{"a\r", "\nb\r", "", "\n"} << QStringList{"a", "b"} << false;
        // Two CRs are two endings, so the second one closes an empty line.
        QTest::newRow("CR then CR")
            << QList<QByteArray>{"a\r", "\r"} << QStringList{"a", ""} << false;
        QTest::newRow("empty lines kept")
            << QList<QByteArray>{"\n\na\n"} << QStringList{"", "", "a"} << false;
        // F0 9F 99 82 is one character; its bytes must be held back until the last one arrives.
        QTest::newRow("character split in three")
            << QList<QByteArray>{"\xf0\x9f", "\x99", "\x82\n"} << QStringList{"🙂"} << false;
        // The byte order mark EF BB BF is recognised although it is split over two chunks.
        QTest::newRow("initial BOM dropped")
            << QList<QByteArray>{"\xef\xbb", "\xbfx\n"} << QStringList{"x"} << false;
        // Past the start of the stream the same three bytes are ordinary text and stay in the
        // line.
        QTest::newRow("later BOM kept") << QList<QByteArray>{"x\n\xef\xbb\xbfy\n"}
                                        << QStringList{"x", QStringLiteral("\uFEFFy")} << false;
        // C3 needs a continuation byte, and 28 is a plain bracket. The line b stands before it in
        // the same, last chunk, so feed() has to return b and leave the error to finish().
        QTest::newRow("invalid byte keeps the lines before it")
            << QList<QByteArray>{"a\n", "b\n\xc3\x28\nc\n"} << QStringList{"a", "b"} << true;
        // The lines a and b share a chunk with the bad byte and must still be returned; the error
        // may then come with the next call, and d is not delivered.
        QTest::newRow("invalid byte after lines of the same chunk")
            << QList<QByteArray>{"a\nb\r\nc\xff\n", "d\n"} << QStringList{"a", "b"} << true;
        QTest::newRow("stray continuation")
            << QList<QByteArray>{"\x80\x80\x80\x80"} << QStringList{} << true;
        // E4 announces three bytes but just two arrive, which becomes an error when the stream
        // ends.
        QTest::newRow("ends inside a character")
            << QList<QByteArray>{"a\n\xe4\xbd"} << QStringList{"a"} << true;
        // C0 AF would be a two-byte form of the slash, which UTF-8 forbids.
        QTest::newRow("overlong encoding")
            << QList<QByteArray>{"\xc0\xaf\n"} << QStringList{} << true;
    }

    void utf8Lines()
    {
        QFETCH(QList<QByteArray>, chunks);
        QFETCH(QStringList, lines);
        QFETCH(bool, fails);
        Utf8LineSplitter splitter;
        QStringList seen;
        bool failed = false;
        try {
            for (const QByteArray& chunk : chunks) {
                // Lines are added when feed() returns. If it threw for a chunk, the good lines of
                // that chunk would be lost here, so the rows with bad bytes also fix when the
                // error may be thrown.
                seen += splitter.feed(chunk);
            }
            seen += splitter.finish();
        } catch (const TextDecodeError&) {
            failed = true;
        }
        QCOMPARE(seen, lines);
        QCOMPARE(failed, fails);
    }

    void masking_data()
    {
        QTest::addColumn<QJsonValue>("input");
        QTest::addColumn<QJsonValue>("expected");

        QTest::newRow("short secret hidden whole")
            << json("{\"password\":\"12345678\"}") << json("{\"password\":\"***\"}");
        QTest::newRow("nine characters hidden whole")
            << json("{\"password\":\"123456789\"}") << json("{\"password\":\"***\"}");
        // The longest secret that is hidden whole; with the next row it pins the limit from both
        // sides.
        QTest::newRow("23 characters hidden whole")
            << json("{\"refresh_token\":\"abcdefghijklmnopqrstuvw\"}")
            << json("{\"refresh_token\":\"***\"}");
        // From 24 characters on, the first four and the last four stay readable.
        QTest::newRow("24 characters keep their ends")
            << json("{\"refresh_token\":\"abcdefghijklmnopqrstuvwx\"}")
            << json("{\"refresh_token\":\"abcd...uvwx\"}");
        // Keys match in any case, but the output keeps their spelling.
        QTest::newRow("any letter case")
            << json("{\"Password\":\"x\",\"ACCESS_TOKEN\":\"y\",\"Authorization\":\"z\"}")
            << json("{\"Password\":\"***\",\"ACCESS_TOKEN\":\"***\",\"Authorization\":\"***\"}");
        // The values are numbers, which shows that masking depends on the key and not on the value
        // being a text.
        QTest::newRow("every masked key")
            << json("{\"confirm_password\":1,\"new_password\":1,\"verification_code\":1,\"captcha_"
                    "token\":1,"
                    "\"captcha\":1,\"pass_token\":1,\"captcha_output\":1,\"lot_number\":1,\"user_"
                    "sig\":1,"
                    "\"tmp_secret_id\":1,\"tmp_secret_key\":1,\"session_token\":1}")
            << json("{\"confirm_password\":\"***\",\"new_password\":\"***\",\"verification_code\":"
                    "\"***\","
                    "\"captcha_token\":\"***\",\"captcha\":\"***\",\"pass_token\":\"***\","
                    "\"captcha_output\":\"***\",\"lot_number\":\"***\",\"user_sig\":\"***\","
                    "\"tmp_secret_id\":\"***\",\"tmp_secret_key\":\"***\",\"session_token\":\"***"
                    "\"}");
        // Masking reaches objects inside lists, and a null under a masked key is replaced as well.
        QTest::newRow("nested objects and lists")
            << json("{\"a\":{\"b\":[{\"password\":\"p\"},{\"keep\":\"k\"}],\"user_sig\":null},"
                    "\"n\":[1,[2]]}")
            << json("{\"a\":{\"b\":[{\"password\":\"***\"},{\"keep\":\"k\"}],\"user_sig\":\"***\"},"
                    "\"n\":[1,[2]]}");
        // The object is turned into its compact text of 39 characters first. That is over the
        // limit, so four characters remain at either end: {"lo and ef"}.
        QTest::newRow("a masked object is masked as its text")
            << json("{\"captcha\":{\"lot_number\":\"abc\",\"pass_token\":\"def\"}}")
            << json("{\"captcha\":\"{\\\"lo...ef\\\"}\"}");
        QTest::newRow("lists at the top")
            << json("[{\"password\":\"p\"},3]") << json("[{\"password\":\"***\"},3]");
        // A bare text that happens to equal a masked key is a value, not a key, and stays.
        QTest::newRow("other values unchanged") << json("\"password\"") << json("\"password\"");
    }

    void masking()
    {
        QFETCH(QJsonValue, input);
        QFETCH(QJsonValue, expected);
        QCOMPARE(api_log_masking::sanitizeForLog(input), expected);
    }

    void logCutsLongBodies_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");

        // Ten characters because logCutsLongBodies() cuts at 10; the two must change together.
        const QString a10(10, u'a');
        QTest::newRow("at the length, whole") << a10 << a10;
        // The count in the message is the full length, 11, not the number of characters removed.
        QTest::newRow("one more, cut with the total")
            << a10 + u'b' << a10 + QStringLiteral("...(truncated 11 chars)");
        // The faces take two UTF-16 units each, so the text has 9 + 4 = 13. A cut at 10 would fall
        // inside the first face, so it moves back to 9.
        QTest::newRow("a character pair is not split")
            << QString(9, u'a') + QStringLiteral("🙂🙂")
            << QString(9, u'a') + QStringLiteral("...(truncated 13 chars)");
        QTest::newRow("empty") << QString() << QString();
    }

    void logCutsLongBodies()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(api_log_masking::cutForLog(text, 10), expected);
    }

    // Defined after the class: moc cannot read the raw strings with escaped quotes in its rows,
    // and every slot after them would be lost.
    void memberOrder_data();

    // QJsonObject sorts its keys, so the written order has to be read from the text itself.
    void memberOrder()
    {
        QFETCH(QString, json);
        QFETCH(QStringList, path);
        QFETCH(QStringList, keys);
        QCOMPARE(json_member_order::keysAt(json, path), keys);
    }

    // The 100000 nested lists are valid JSON below the one key asked for. A scanner that called
    // itself for each level could run out of stack here.
    void memberOrderOfDeeplyNestedText()
    {
        const QString deep = QStringLiteral("{\"a\":") + QStringLiteral("[").repeated(100000) +
                             QStringLiteral("]").repeated(100000) + QStringLiteral("}");
        QCOMPARE(json_member_order::keysAt(deep, {}), QStringList{"a"});
    }

    void isoDateTimes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("utc"); // formatted back, "" when it does not parse

        QTest::newRow("milliseconds and Z") << "2024-05-01T08:30:00.000Z"
                                            << "2024-05-01T08:30:00.000Z";
        QTest::newRow("microseconds") << "2024-05-01T08:30:00.123456Z"
                                      << "2024-05-01T08:30:00.123456Z";
        // The seventh digit is dropped, not rounded: .1234567 gives .123456, where rounding would
        // give .123457.
        QTest::newRow("nanoseconds are cut") << "2024-05-01T08:30:00.1234567Z"
                                             << "2024-05-01T08:30:00.123456Z";
        // 16:30 at +08:00 is 08:30 in UTC. Whole milliseconds are written back with three digits,
        // finer times with six.
        QTest::newRow("offset") << "2024-05-01T16:30:00+08:00"
                                << "2024-05-01T08:30:00.000Z";
        // A negative offset is added: 05:00 plus 3:30 is 08:30.
        QTest::newRow("negative compact offset") << "2024-05-01T05:00:00-0330"
                                                 << "2024-05-01T08:30:00.000Z";
        // A blank may replace the T, and seconds and offset minutes may be left out.
        QTest::newRow("hour offset") << "2024-05-01 09:30+01"
                                     << "2024-05-01T08:30:00.000Z";
        QTest::newRow("basic format") << "20240501T083000Z"
                                      << "2024-05-01T08:30:00.000Z";
        // The result depends on the time zone of the machine, so the marker "local" makes
        // isoDateTimes() work out the expected value itself.
        QTest::newRow("date only, local midnight") << "2024-05-01"
                                                   << "local";
        QTest::newRow("not a date") << "yesterday"
                                    << "";
        QTest::newRow("month 13") << "2024-13-01T00:00:00Z"
                                  << "";
        QTest::newRow("hour 25") << "2024-05-01T25:00:00Z"
                                 << "";
        QTest::newRow("trailing garbage") << "2024-05-01T08:30:00Zx"
                                          << "";
        QTest::newRow("empty") << ""
                               << "";
        // Microseconds since the epoch reach about 292,000 years either way.
        QTest::newRow("year beyond microseconds") << "+300000-01-01T00:00:00Z"
                                                  << "";
        QTest::newRow("year before microseconds") << "-300000-01-01T00:00:00Z"
                                                  << "";
        // Within the range of microseconds; the plus sign and six-digit year must survive
        // formatting.
        QTest::newRow("far year that fits") << "+200000-01-01T00:00:00Z"
                                            << "+200000-01-01T00:00:00.000Z";
    }

    void isoDateTimes()
    {
        QFETCH(QString, text);
        QFETCH(QString, utc);
        const std::optional<qint64> micros = iso_date_time::parseMicros(text);
        if (utc.isEmpty()) {
            QVERIFY(!micros);
            return;
        }
        QVERIFY(micros);
        if (utc == QLatin1String("local")) {
            // Qt counts in milliseconds, hence the factor 1000.
            QCOMPARE(*micros,
                     QDateTime(QDate(2024, 5, 1), QTime(0, 0), Qt::LocalTime).toMSecsSinceEpoch() *
                         1000);
            return;
        }
        QCOMPARE(iso_date_time::formatUtc(*micros), utc);
        // Formatting must lose nothing: parsing the result gives the same microseconds again.
        QCOMPARE(iso_date_time::parseMicros(iso_date_time::formatUtc(*micros)), micros);
    }

    void formatsInstantsBeforeTheEpoch()
    {
        // One microsecond before the epoch belongs to the previous second, with fraction .999999.
        // Division that rounds towards zero would put it in second 0 with a negative fraction.
        QCOMPARE(iso_date_time::formatUtc(-1), QStringLiteral("1969-12-31T23:59:59.999999Z"));
        QCOMPARE(iso_date_time::formatUtc(0), QStringLiteral("1970-01-01T00:00:00.000Z"));
    }
};

void NetworkParsersTest::memberOrder_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<QStringList>("path");
    QTest::addColumn<QStringList>("keys");

    // An empty path asks for the keys of the outermost object; otherwise each entry names the
    // member to step into.
    const QStringList top;
    const QStringList translations{"translations"};
    const QStringList deep{"data", "translations"};
    // The order is not alphabetical, so a sorted result would fail.
    QTest::newRow("top level, as written")
        << R"({"zh":1,"ru":2,"en":3})" << top << QStringList{"zh", "ru", "en"};
    QTest::newRow("one step down")
        << R"({"type":"done","translations":{"ru":{"text":"a"},"en":{"text":"b"}}})" << translations
        << QStringList{"ru", "en"};
    // The name translations also occurs inside x and inside the list y, and en inside zh. Just the
    // object reached by the exact path may count. The two raw literals join into one text.
    QTest::newRow("two steps down, other members around")
        << R"({"code":"OK","data":{"x":{"translations":{"no":1}},"translations":)"
           R"({"zh":{"t":[{"en":1}]},"en":{}},"y":[{"translations":{"no":2}}]}})"
        << deep << QStringList{"zh", "en"};
    // An ordinary literal, since a raw one would not turn \n and \t into real blanks.
    QTest::newRow("blanks everywhere")
        << " \n{ \"data\" :\t{ \"translations\" : { \"ru\" : { } , \"zh\" : 1 } } } " << deep
        << QStringList{"ru", "zh"};
    QTest::newRow("escaped names decoded")
        << R"({"translations":{"\u007a\u0068":1,"r\"u":2,"e\\n":3}})" << translations
        << QStringList{"zh", "r\"u", "e\\n"};
    QTest::newRow("escaped path step")
        << R"({"tr\u0061nslations":{"en":1}})" << translations << QStringList{"en"};
    // Brackets, colons and escaped quotes within a text must not change the depth. If they did,
    // zh, which stands beside translations, could slip in.
    QTest::newRow("braces and colons inside texts")
        << R"({"translations":{"ru":"}:{\"x\":","en":"]"},"zh":{"q":1}})" << translations
        << QStringList{"ru", "en"};
    // A repeated name keeps the place of its first appearance.
    QTest::newRow("a name twice counts once")
        << R"({"translations":{"ru":1,"en":2,"ru":3}})" << translations << QStringList{"ru", "en"};
    // A path that ends at something other than an object gives an empty list, the same as a path
    // that is not found.
    QTest::newRow("the path leads to a text")
        << R"({"translations":"en"})" << translations << QStringList{};
    QTest::newRow("the path leads to a list")
        << R"({"translations":[{"en":1}]})" << translations << QStringList{};
    QTest::newRow("the path leads nowhere") << R"({"data":{}})" << deep << QStringList{};
    QTest::newRow("a list at the top")
        << R"([{"translations":{"en":1}}])" << translations << QStringList{};
    // The name en was already complete when the text broke off, yet the result is empty: keys from
    // a broken text are not handed out in part.
    QTest::newRow("a text ending early")
        << R"({"translations":{"en":1,"ru)" << translations << QStringList{};
    QTest::newRow("an object ending early")
        << R"({"translations":{"en":1)" << translations << QStringList{};
    QTest::newRow("empty text") << "" << top << QStringList{};
}

QTEST_GUILESS_MAIN(NetworkParsersTest)
#include "tst_network_parsers.moc"
