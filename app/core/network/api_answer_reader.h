#pragma once

#include <QCoroTask>
#include <QJsonObject>
#include <QString>

#include <exception>
#include <optional>

// What the client makes of the text of an answer: the body its log shows and the envelope's data
// or failure. Reading a large body takes long enough to freeze the window, so a body past
// api_answer_reader::inlineChars is read on Qt's global thread pool while the event loop runs;
// the work touches only its own copies. Logs are written by the caller, on its thread.
struct ApiAnswerReading {
    QString logBody;                          // masked and cut; empty unless asked for
    std::optional<QJsonObject> data;          // the envelope's data of a successful answer
    std::exception_ptr failure;               // else why not: ApiException or JsonDecodeError
    std::optional<QString> undecodableReason; // why a body that is no JSON object was not read
};

namespace api_answer_reader {

// Bodies up to this many UTF-16 code units are read at once: they take well under a millisecond.
inline constexpr qsizetype inlineChars = 64 * 1024;

// The masked body as JSON text when it is JSON, else as it is, cut to the log's length;
// "(empty)" when empty.
QString logBody(const QString& body);

// The envelope rules on an answer's body (api_response::decodeData), with the log's body when
// `withLogBody`.
QCoro::Task<ApiAnswerReading> readAnswer(QString body, int statusCode, bool withLogBody);

// The failure of a streamed request answered with another status than 200: the ApiException of
// its envelope, or of the body itself as the message. Always with the log's body.
QCoro::Task<ApiAnswerReading> readStreamRefusal(QString body, int statusCode);

} // namespace api_answer_reader
