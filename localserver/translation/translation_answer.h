#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

namespace localserver {

struct StandInTranslation;

// The JSON the translation endpoint answers with: the `data` of the plain form and the events
// of the streamed form, each event framed as "event: <type>" and one "data:" line.
namespace translation_answer {

QJsonObject plainData(const StandInTranslation& translation);
QJsonObject doneEvent(const StandInTranslation& translation);
QJsonObject deltaEvent(const QString& text);
QJsonObject errorEvent(const QString& message);

QByteArray sseFrame(const QJsonObject& event);

} // namespace translation_answer

} // namespace localserver
