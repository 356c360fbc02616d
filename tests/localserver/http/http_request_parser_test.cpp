// The server's reading of a request: the same result however the bytes are cut, nothing taken
// past the request's end, and every size refused before the bytes it names are taken.
#include "localserver/http/http_request_parser.h"

#include <QTest>

using namespace localserver;
using State = HttpRequestParser::State;

namespace {

// A flat copy of what the parser reports, so a test can compare results after the parser itself is
// gone. The defaults are those of a parser that has been given nothing.
struct Outcome {
    State state = State::ReadingHead;
    int failureStatus = 0;
    QByteArray method;
    QByteArray target;
    QByteArray body;
    bool keepAlive = false;
    bool expectsContinue = false;
    bool upgrade = false;
    // Bytes of the input the parser took.
    qsizetype consumed = 0;
};

// Feeds `input` in pieces of `piece` bytes, allowing a body of `maxBody`.
Outcome parse(const QByteArray& input, qint64 maxBody, qsizetype piece)
{
    // A fresh parser for each run, so no piece size inherits state from the one before. `piece`
    // must be above zero, or the loop below would offer empty slices for ever.
    HttpRequestParser parser;
    qsizetype offset = 0;
    // Complete and Failed both end the loop with input left over, which is how `consumed` can come
    // out smaller than the input.
    while (offset < input.size() && parser.state() != State::Complete &&
           parser.state() != State::Failed) {
        // The last piece is cut to what is left: 10 bytes in pieces of 7 go as 7 and 3.
        const qsizetype size = std::min(piece, input.size() - offset);
        // The offset moves by what was taken, not by what was offered, so bytes the parser leaves
        // are offered again in the next round.
        offset += parser.feed(QByteArrayView(input).sliced(offset, size));
        // The parser stops between head and body until it is told how large a body may be.
        // Answering right after the feed also covers a head that ends exactly where the input
        // does.
        if (parser.state() == State::HeadComplete)
            parser.acceptBody(maxBody);
    }
    Outcome outcome;
    outcome.state = parser.state();
    outcome.failureStatus = parser.failureStatus();
    outcome.method = parser.head().method;
    outcome.target = parser.head().target;
    outcome.body = parser.body();
    outcome.keepAlive = parser.head().keepAlive;
    outcome.expectsContinue = parser.head().expectsContinue;
    outcome.upgrade = parser.head().upgradeToWebSocket;
    outcome.consumed = offset;
    return outcome;
}

// Only the head is supplied here. The size lines, the line ends and the closing zero chunk are the
// caller's, so a row can get any of them wrong.
QByteArray chunked(const QByteArray& chunks)
{
    return "POST /upload HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n" + chunks;
}

} // namespace

class HttpRequestParserTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void readsRequests_data();
    void readsRequests();
    void refusesBadOrOversizedRequests_data();
    void refusesBadOrOversizedRequests();
    void oversizedHeadIsRefusedAtItsLimit();
    void resetReadsTheNextRequest();
};

// Values are streamed in the order the columns are added. `method` and `target` are QString
// columns because QTest stores a streamed string literal as a QString; the body needs an explicit
// QByteArray.
void HttpRequestParserTest::readsRequests_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("keepAlive");
    QTest::addColumn<bool>("expectsContinue");
    QTest::addColumn<bool>("upgrade");

    QTest::newRow("get") << QByteArray("GET /health?x=1 HTTP/1.1\r\nHost: a\r\n\r\n") << "GET"
                         << "/health?x=1" << QByteArray() << true << false << false;
    QTest::newRow("empty lines before the request line")
        << QByteArray("\r\n\r\nGET / HTTP/1.1\r\n\r\n") << "GET"
        << "/" << QByteArray() << true << false << false;
    QTest::newRow("length body") << QByteArray("POST /a HTTP/1.1\r\nContent-Length: 5\r\n\r\nhello")
                                 << "POST"
                                 << "/a" << QByteArray("hello") << true << false << false;
    // Two lengths that agree count as one. The "conflicting lengths" row of the refusals holds the
    // other half of the rule.
    QTest::newRow("repeated equal lengths")
        << QByteArray("POST /a HTTP/1.1\r\nContent-Length: 2\r\nContent-Length: 2\r\n\r\nhi")
        << "POST"
        << "/a" << QByteArray("hi") << true << false << false;
    // Sizes are hexadecimal: 5 bytes "hello" and 6 bytes " world" join into an 11 byte body. The
    // extension and the trailer are taken from the input but leave no trace in the body.
    QTest::newRow("chunked body with extension and trailer")
        << chunked("5\r\nhello\r\n6;name=value\r\n world\r\n0\r\nX-Trailer: t\r\n\r\n") << "POST"
        << "/upload" << QByteArray("hello world") << true << false << false;
    QTest::newRow("close") << QByteArray("GET / HTTP/1.1\r\nConnection: close\r\n\r\n") << "GET"
                           << "/" << QByteArray() << false << false << false;
    QTest::newRow("http/1.0 closes") << QByteArray("GET / HTTP/1.0\r\n\r\n") << "GET"
                                     << "/" << QByteArray() << false << false << false;
    // Version 1.0 closes unless asked otherwise, the reverse of 1.1. The capitals in the value
    // check that it is matched without regard to case.
    QTest::newRow("http/1.0 kept alive")
        << QByteArray("GET / HTTP/1.0\r\nConnection: Keep-Alive\r\n\r\n") << "GET"
        << "/" << QByteArray() << true << false << false;
    // The expectation is only reported: `parse` accepts the body at once, with no interim answer
    // in between.
    QTest::newRow("expects continue")
        << QByteArray("PUT /o HTTP/1.1\r\nExpect: 100-continue\r\nContent-Length: 1\r\n\r\nx")
        << "PUT"
        << "/o" << QByteArray("x") << true << true << false;
    // `Connection` is a list here, so the upgrade has to be found among its other entries, and the
    // mixed case of "WebSocket" must not matter.
    QTest::newRow("websocket upgrade")
        << QByteArray("GET /im/ws HTTP/1.1\r\nConnection: keep-alive, Upgrade\r\nUpgrade: "
                      "WebSocket\r\n\r\n")
        << "GET"
        << "/im/ws" << QByteArray() << true << false << true;
}

void HttpRequestParserTest::readsRequests()
{
    QFETCH(QByteArray, input);
    // Bytes of the next request stay where they are.
    const QByteArray next = "GET /next HTTP/1.1\r\n\r\n";
    // The last size is larger than the whole input, as `next` is only 22 bytes, so everything
    // arrives in one feed. Pieces of one byte put a cut inside every line end and every token.
    for (const qsizetype piece : {qsizetype(1), qsizetype(3), qsizetype(7), input.size() + 100}) {
        const Outcome outcome = parse(input + next, 1024, piece);
        QCOMPARE(outcome.state, State::Complete);
        QTEST(QString::fromLatin1(outcome.method), "method");
        QTEST(QString::fromLatin1(outcome.target), "target");
        QTEST(outcome.body, "body");
        QTEST(outcome.keepAlive, "keepAlive");
        QTEST(outcome.expectsContinue, "expectsContinue");
        QTEST(outcome.upgrade, "upgrade");
        // The "get" row is 37 bytes long, so 37 of the 59 offered must be taken, even when all 59
        // come at once.
        QCOMPARE(outcome.consumed, input.size());
    }
}

void HttpRequestParserTest::refusesBadOrOversizedRequests_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<int>("status");
    // How much of the input may be taken before the refusal (-1: any).
    QTest::addColumn<qsizetype>("takenAtMost");

    // 2000 declared against the 1024 that the test allows. The refusal has to come from the number
    // alone, so not one body byte may be taken.
    const QByteArray head = "POST /a HTTP/1.1\r\nContent-Length: 2000\r\n\r\n";
    QTest::newRow("declared length above the allowance")
        << head + QByteArray(2000, 'x') << 413 << head.size();
    // Hexadecimal 800 is 2048, above 1024: the size line may be taken, the data after it may not.
    const QByteArray bigChunk = chunked("800\r\n");
    QTest::newRow("chunk above the allowance")
        << bigChunk + QByteArray(2048, 'x') << 413 << bigChunk.size();
    // Each chunk is 0x300, or 768 bytes, and fits by itself; together they make 1536. The limit
    // therefore has to count the sum over the chunks.
    QTest::newRow("chunks that pass the allowance together")
        << chunked("300\r\n" + QByteArray(0x300, 'x') + "\r\n300\r\n" + QByteArray(0x300, 'y') +
                   "\r\n0\r\n\r\n")
        << 413 << qsizetype(-1);
    QTest::newRow("malformed chunk size")
        << chunked("zz\r\nab\r\n0\r\n\r\n") << 400 << qsizetype(-1);
    // The size covers "ab", so "c" stands where the chunk's line end must be.
    QTest::newRow("chunk longer than its size")
        << chunked("2\r\nabc\r\n0\r\n\r\n") << 400 << qsizetype(-1);
    QTest::newRow("endless chunk line") << chunked(QByteArray(2000, '1')) << 400 << qsizetype(-1);
    QTest::newRow("length and chunked")
        << QByteArray("POST /a HTTP/1.1\r\nContent-Length: 1\r\nTransfer-Encoding: "
                      "chunked\r\n\r\n0\r\n\r\n")
        << 400 << qsizetype(-1);
    // 501 and not 400: the request is well formed, but names a coding the server does not
    // implement.
    QTest::newRow("unknown coding")
        << QByteArray("POST /a HTTP/1.1\r\nTransfer-Encoding: gzip, chunked\r\n\r\n") << 501
        << qsizetype(-1);
    QTest::newRow("conflicting lengths")
        << QByteArray("POST /a HTTP/1.1\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\nab") << 400
        << qsizetype(-1);
    QTest::newRow("signed length")
        << QByteArray("POST /a HTTP/1.1\r\nContent-Length: -1\r\n\r\n") << 400 << qsizetype(-1);
    // A version that can be read but is not served gives 505; a missing one, as in the next row,
    // gives 400.
    QTest::newRow("other http") << QByteArray("GET / HTTP/2.0\r\n\r\n") << 505 << qsizetype(-1);
    QTest::newRow("no version") << QByteArray("GET /\r\n\r\n") << 400 << qsizetype(-1);
    QTest::newRow("absolute target")
        << QByteArray("GET http://a/ HTTP/1.1\r\n\r\n") << 400 << qsizetype(-1);
    QTest::newRow("folded header")
        << QByteArray("GET / HTTP/1.1\r\nA: b\r\n c\r\n\r\n") << 400 << qsizetype(-1);
    QTest::newRow("blank before colon")
        << QByteArray("GET / HTTP/1.1\r\nHost : a\r\n\r\n") << 400 << qsizetype(-1);
    QTest::newRow("bare line feed")
        << QByteArray("GET / HTTP/1.1\nHost: a\r\n\r\n") << 400 << qsizetype(-1);
    QTest::newRow("control character")
        << QByteArray("GET / HTTP/1.1\r\nA: b\x01\r\n\r\n") << 400 << qsizetype(-1);
    QTest::newRow("unknown expectation")
        << QByteArray("GET / HTTP/1.1\r\nExpect: 200-ok\r\n\r\n") << 417 << qsizetype(-1);
    QByteArray manyHeaders = "GET / HTTP/1.1\r\n";
    // The `<=` makes one header more than the limit, from X-0 up to X-kMaxHeaderCount.
    for (int i = 0; i <= HttpRequestParser::kMaxHeaderCount; ++i)
        manyHeaders += "X-" + QByteArray::number(i) + ": v\r\n";
    QTest::newRow("too many headers") << manyHeaders + "\r\n" << 431 << qsizetype(-1);
}

void HttpRequestParserTest::refusesBadOrOversizedRequests()
{
    QFETCH(QByteArray, input);
    QFETCH(int, status);
    QFETCH(qsizetype, takenAtMost);
    // The last size hands over everything in one feed, where a parser that took first and checked
    // later would pass the `takenAtMost` bound.
    for (const qsizetype piece : {qsizetype(1), qsizetype(5), input.size()}) {
        const Outcome outcome = parse(input, 1024, piece);
        QCOMPARE(outcome.state, State::Failed);
        QCOMPARE(outcome.failureStatus, status);
        if (takenAtMost >= 0)
            QVERIFY2(outcome.consumed <= takenAtMost,
                     qPrintable(QString::number(outcome.consumed)));
        // Holds for a body that was partly read before the refusal too, as with two chunks that
        // only together are too long.
        QVERIFY(outcome.body.size() <= 1024);
    }
}

void HttpRequestParserTest::oversizedHeadIsRefusedAtItsLimit()
{
    // A head that never ends: refused once the limit is reached, and no more of it kept.
    const QByteArray endless = "GET / HTTP/1.1\r\nX-Long: " + QByteArray(1 << 20, 'a');
    HttpRequestParser parser;
    // A single feed of 1 MiB and 24 bytes, far more than a head may have, with no line end after
    // the long value starts.
    const qsizetype taken = parser.feed(endless);
    QCOMPARE(parser.state(), State::Failed);
    QCOMPARE(parser.failureStatus(), 431);
    // Exact equality: stopping early would refuse heads that are allowed, and going on would take
    // bytes beyond the limit.
    QCOMPARE(taken, HttpRequestParser::kMaxHeadBytes);
}

void HttpRequestParserTest::resetReadsTheNextRequest()
{
    const QByteArray two = "POST /a HTTP/1.1\r\nContent-Length: 3\r\n\r\nonePOST /b HTTP/1.1\r\n"
                           "Content-Length: 3\r\n\r\ntwo";
    HttpRequestParser parser;
    // Both requests are in the buffer, yet the feed returns at the end of the first head, since no
    // body has been accepted so far.
    qsizetype offset = parser.feed(two);
    QCOMPARE(parser.state(), State::HeadComplete);
    parser.acceptBody(10);
    offset += parser.feed(QByteArrayView(two).sliced(offset));
    QCOMPARE(parser.state(), State::Complete);
    QCOMPARE(parser.takeBody(), QByteArray("one"));
    // The body is taken out before the reset, which makes the same parser ready for a new head.
    parser.reset();
    // Again one feed for the head and one for the body, with `acceptBody` between them. The offset
    // carries on from where the first request ended.
    offset += parser.feed(QByteArrayView(two).sliced(offset));
    parser.acceptBody(10);
    offset += parser.feed(QByteArrayView(two).sliced(offset));
    QCOMPARE(parser.state(), State::Complete);
    QCOMPARE(parser.head().target, QByteArray("/b"));
    QCOMPARE(parser.body(), QByteArray("two"));
    // Two requests of 42 bytes each: all 84 were taken, none twice and none skipped.
    QCOMPARE(offset, two.size());
}

QTEST_GUILESS_MAIN(HttpRequestParserTest)
#include "http_request_parser_test.moc"
