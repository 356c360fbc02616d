/*
 * Turns one line of text into an event or nothing, keeping no state between calls. The line is
 * trimmed, checked for its field name, and its payload parsed as JSON; the first check that fails
 * ends the work. Blank lines, comments and empty payloads are dropped without a note.
 */
#include "core/network/sse_line_parser.h"

#include "core/network/json_text.h"

namespace sse_line_parser {
namespace {

void report(const std::function<void(const SseLineNote&)>& note, SseLineNote::Kind kind,
            const QString& line, const QString& payload = QString(),
            const QString& error = QString())
{
    // The callback is empty by default, and calling an empty std::function would throw.
    if (note) {
        note(SseLineNote{kind, line, payload, error});
    }
}

QString trimmedStart(QStringView text)
{
    qsizetype start = 0;
    while (start < text.size() && text.at(start).isSpace()) {
        ++start;
    }
    return text.sliced(start).toString();
}

} // namespace

std::optional<SseEvent> parseLine(const QString& rawLine,
                                  const std::function<void(const SseLineNote&)>& note)
{
    const QString line = rawLine.trimmed();
    if (line.isEmpty() || line.startsWith(u':')) {
        return std::nullopt;
    }
    if (!line.startsWith(QLatin1String("data:"))) {
        report(note, SseLineNote::Kind::nonDataLine, line);
        return std::nullopt;
    }
    // Five is the length of "data:", and the blank after it is optional: 'data: {"a":1}' and
    // 'data:{"a":1}' give the same payload.
    const QString payload = trimmedStart(QStringView(line).sliced(5));
    if (payload.isEmpty()) {
        return std::nullopt;
    }
    const json_text::ParseResult parsed = json_text::parse(payload);
    // A bare marker such as "data: [DONE]" ends here as malformed, while "data: [1]" parses and is
    // refused by the object check.
    if (!parsed.value) {
        report(note, SseLineNote::Kind::malformedJson, line, payload, parsed.error);
        return std::nullopt;
    }
    if (!parsed.value->isObject()) {
        report(note, SseLineNote::Kind::nonObjectPayload, line, payload);
        return std::nullopt;
    }
    return SseEvent{parsed.value->toObject(), payload};
}

} // namespace sse_line_parser
