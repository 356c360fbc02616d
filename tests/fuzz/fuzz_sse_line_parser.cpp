// Server-sent event bytes, cut into chunks at places the input chooses, through the UTF-8 line
// splitter and the line parser: every outcome is an event, a skipped line or a TextDecodeError.
#include "core/network/sse_line_parser.h"
#include "core/network/text_decode_error.h"
#include "core/network/utf8_line_splitter.h"

#include <QByteArrayView>
#include <QJsonObject>
#include <QString>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) {
        return 0;
    }
    // The first byte sets the chunk length, so the same stream is also tried cut differently.
    const qsizetype chunkLength = qsizetype(data[0] % 16) + 1;
    const QByteArrayView stream(reinterpret_cast<const char*>(data) + 1, qsizetype(size) - 1);
    Utf8LineSplitter splitter;
    const auto parseAll = [](const QStringList& lines) {
        for (const QString& line : lines) {
            sse_line_parser::parseLine(line, [](const SseLineNote&) {});
        }
    };
    try {
        for (qsizetype offset = 0; offset < stream.size(); offset += chunkLength) {
            parseAll(
                splitter.feed(stream.sliced(offset, qMin(chunkLength, stream.size() - offset))));
        }
        parseAll(splitter.finish());
    } catch (const TextDecodeError&) {
    }
    return 0;
}
