#pragma once

#include <QJsonObject>
#include <QString>

#include <functional>
#include <optional>

// Something worth logging about a line that carried no event.
struct SseLineNote {
    enum class Kind {
        nonDataLine,      // not a "data:" line (event names, ids, retry hints)
        nonObjectPayload, // JSON, but not an object
        malformedJson,    // not JSON at all
    };
    Kind kind;
    QString line;
    QString payload;
    QString error;
};

// One event of a stream: the JSON object of a "data:" line, and the payload text it was read from,
// where the order of its members can still be seen (json_member_order).
struct SseEvent {
    QJsonObject object;
    QString payload;
};

// Reads the server-sent event lines of the backend: each "data:" line holds one whole JSON
// object; comments, empty lines and other fields are skipped.
namespace sse_line_parser {

// The event that `line` carries, or nullopt; lines skipped for a reason worth logging are
// reported to `note`.
std::optional<SseEvent> parseLine(const QString& line,
                                  const std::function<void(const SseLineNote&)>& note = {});

} // namespace sse_line_parser
