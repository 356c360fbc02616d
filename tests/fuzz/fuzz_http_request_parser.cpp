// Request bytes as a client sends them to the local server, cut where the input chooses, through
// the server's request reader: however the bytes are cut, it reads the same request (or refuses
// it with the same status), never takes bytes past the request's end, and never keeps more body
// than it allowed.
#include "localserver/http/http_request_parser.h"

#include <QByteArrayView>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

using localserver::HttpRequestParser;
using State = HttpRequestParser::State;

struct Reading {
    State state = State::ReadingHead;
    int failureStatus = 0;
    QByteArray target;
    QByteArray body;
    qsizetype consumed = 0;
};

Reading read(QByteArrayView input, qsizetype piece, qint64 maxBody)
{
    HttpRequestParser parser;
    Reading reading;
    while (reading.consumed < input.size() && parser.state() != State::Complete &&
           parser.state() != State::Failed) {
        const qsizetype size = std::min(piece, input.size() - reading.consumed);
        const qsizetype taken = parser.feed(input.sliced(reading.consumed, size));
        if (taken < 0 || taken > size) {
            std::abort();
        }
        reading.consumed += taken;
        if (parser.state() == State::HeadComplete) {
            parser.acceptBody(maxBody);
        } else if (taken == 0 && parser.state() != State::Complete &&
                   parser.state() != State::Failed) {
            std::abort(); // offered bytes, took none, and is still waiting
        }
    }
    if (parser.body().size() > maxBody) {
        std::abort();
    }
    reading.state = parser.state();
    reading.failureStatus = parser.failureStatus();
    reading.target = parser.head().target;
    reading.body = parser.body();
    return reading;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2) {
        return 0;
    }
    const qsizetype piece = qsizetype(data[0] % 16) + 1;
    const qint64 maxBody = qint64(data[1]) * 4;
    const QByteArrayView input(reinterpret_cast<const char*>(data) + 2, qsizetype(size) - 2);
    const Reading cut = read(input, piece, maxBody);
    const Reading whole = read(input, input.size() + 1, maxBody);
    if (cut.state != whole.state || cut.failureStatus != whole.failureStatus ||
        cut.target != whole.target || cut.body != whole.body ||
        (cut.state == State::Complete && cut.consumed != whole.consumed)) {
        std::abort();
    }
    return 0;
}
