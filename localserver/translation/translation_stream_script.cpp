/*
 * Reads, lists and hands out scripted answers for translation requests. fromJson validates a
 * script, add gives it an id and queues it, and take returns the first one that fits a request and
 * uses up one of its counted runs. toJson reports a script's present state, including the runs
 * left. Optional fields stay unset when absent, so that whoever plays the script can tell "not
 * given" from zero or an empty list.
 */
#include "localserver/translation/translation_stream_script.h"

#include "localserver/http/api_error.h"
#include "localserver/http/json_fields.h"

#include <QJsonArray>

#include <limits>

namespace localserver {

namespace {

constexpr qint64 kMaxCount = 1000;
constexpr qint64 kMaxPauseMs = 60000;

// One table serves both directions: fromJson looks up the value by name and toJson the name by
// value. A new End value needs a row here, or it can't be requested and toJson leaves "end" out.
const QList<std::pair<QString, TranslationStreamScript::End>>& endNames()
{
    static const QList<std::pair<QString, TranslationStreamScript::End>> names = {
        {QStringLiteral("done"), TranslationStreamScript::End::Done},
        {QStringLiteral("error"), TranslationStreamScript::End::Error},
        {QStringLiteral("close"), TranslationStreamScript::End::Close},
        {QStringLiteral("abort"), TranslationStreamScript::End::Abort},
    };
    return names;
}

} // namespace

TranslationStreamScript TranslationStreamScript::fromJson(const QJsonObject& json)
{
    TranslationStreamScript script;
    script.sessionId = JsonFields::optionalString(json, QStringLiteral("session_id"));
    script.remaining =
        int(JsonFields::optionalInteger(json, QStringLiteral("count"), -1, kMaxCount).value_or(1));
    // The range from -1 has to let 0 through, so it is refused here. take would never count a
    // script with 0 down or remove it, so it would act like an unlimited one.
    if (script.remaining == 0) {
        throw ApiError::invalidRequest(QStringLiteral("count must not be 0"));
    }
    const QJsonValue deltas = json.value(QStringLiteral("deltas"));
    // Both a missing member and an explicit null mean "not given".
    if (!deltas.isUndefined() && !deltas.isNull()) {
        if (!deltas.isArray()) {
            throw ApiError::invalidRequest(QStringLiteral("deltas must be a list of texts"));
        }
        QStringList pieces;
        for (const QJsonValue& piece : deltas.toArray()) {
            if (!piece.isString()) {
                throw ApiError::invalidRequest(QStringLiteral("deltas must be a list of texts"));
            }
            pieces.append(piece.toString());
        }
        // An empty list is still stored, which differs from leaving deltas unset.
        script.deltas = pieces;
    }
    const QJsonValue extraEvents = json.value(QStringLiteral("extra_events"));
    if (!extraEvents.isUndefined() && !extraEvents.isNull()) {
        if (!extraEvents.isArray()) {
            throw ApiError::invalidRequest(
                QStringLiteral("extra_events must be a list of objects"));
        }
        for (const QJsonValue& event : extraEvents.toArray()) {
            if (!event.isObject()) {
                throw ApiError::invalidRequest(
                    QStringLiteral("extra_events must be a list of objects"));
            }
            script.extraEvents.append(event.toObject());
        }
    }
    script.finalEvent = JsonFields::optionalObject(json, QStringLiteral("final_event"));
    // Without "end" the script keeps its default, Done; an unknown name is refused.
    if (const std::optional<QString> end =
            JsonFields::optionalString(json, QStringLiteral("end"))) {
        const auto it = std::find_if(endNames().begin(), endNames().end(),
                                     [&end](const auto& name) { return name.first == *end; });
        if (it == endNames().end()) {
            throw ApiError::invalidRequest(
                QStringLiteral("end must be done, error, close or abort"));
        }
        script.end = it->second;
    }
    // The int maximum as upper bound keeps the narrowing cast below from overflowing. 0 is a valid
    // value and is kept as set.
    if (const auto count = JsonFields::optionalInteger(json, QStringLiteral("deltas_before_end"), 0,
                                                       std::numeric_limits<int>::max())) {
        script.deltasBeforeEnd = int(*count);
    }
    if (const auto message = JsonFields::optionalString(json, QStringLiteral("error_message"))) {
        script.errorMessage = *message;
    }
    if (const auto pause =
            JsonFields::optionalInteger(json, QStringLiteral("pause_ms"), 0, kMaxPauseMs)) {
        script.pauseMs = int(*pause);
    }
    script.plainData = JsonFields::optionalObject(json, QStringLiteral("plain_data"));
    return script;
}

QJsonObject TranslationStreamScript::toJson() const
{
    // The count is what remains, not what was first asked for: a script added with 3 shows 2 after
    // one take. The id is written but not read back by fromJson.
    QJsonObject json{{QStringLiteral("id"), id}, {QStringLiteral("count"), remaining}};
    if (sessionId) {
        json.insert(QStringLiteral("session_id"), *sessionId);
    }
    if (deltas) {
        json.insert(QStringLiteral("deltas"), QJsonArray::fromStringList(*deltas));
    }
    for (const auto& [name, value] : endNames()) {
        if (value == end) {
            json.insert(QStringLiteral("end"), name);
        }
    }
    if (deltasBeforeEnd) {
        json.insert(QStringLiteral("deltas_before_end"), *deltasBeforeEnd);
    }
    if (!extraEvents.isEmpty()) {
        QJsonArray events;
        for (const QJsonObject& event : extraEvents) {
            events.append(event);
        }
        json.insert(QStringLiteral("extra_events"), events);
    }
    json.insert(QStringLiteral("error_message"), errorMessage);
    if (finalEvent) {
        json.insert(QStringLiteral("final_event"), *finalEvent);
    }
    if (pauseMs) {
        json.insert(QStringLiteral("pause_ms"), *pauseMs);
    }
    if (plainData) {
        json.insert(QStringLiteral("plain_data"), *plainData);
    }
    return json;
}

// Any id already in the script is overwritten. Numbering starts at 1 and clear() does not reset
// it, so ids are not reused after a clear.
int TranslationStreamScripts::add(TranslationStreamScript script)
{
    script.id = m_nextId++;
    m_scripts.append(script);
    return script.id;
}

std::optional<TranslationStreamScript> TranslationStreamScripts::take(const QString& sessionId,
                                                                      bool plain)
{
    for (qsizetype i = 0; i < m_scripts.size(); ++i) {
        TranslationStreamScript& script = m_scripts[i];
        // A script without a session fits any session, and the presence of plainData must match
        // the requested form. For session "b", a script bound to "a" is skipped but keeps its
        // place and its count. Since the first fit wins, an unlimited script hides later ones that
        // fit the same requests.
        if ((script.sessionId && *script.sessionId != sessionId) ||
            script.plainData.has_value() != plain) {
            continue;
        }
        // The copy is needed because removeAt destroys the element that `script` refers to. It is
        // made before the countdown, so the caller sees the count including this run.
        const TranslationStreamScript taken = script;
        // With a count of 2, the first take leaves 1 and the second reaches 0 and removes the
        // script. A count of -1 fails the first test, so it is never lowered and the script stays
        // until cleared.
        if (script.remaining > 0 && --script.remaining == 0) {
            m_scripts.removeAt(i);
        }
        return taken;
    }
    return std::nullopt;
}

} // namespace localserver
