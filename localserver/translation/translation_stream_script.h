#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace localserver {

// A scripted streamed answer, set through the development surface, so that tests can play what
// a real translation service does now and then: deltas of their own, a slow stream, an error
// event, a stream that ends without "done", a broken connection, a pending sender result.
//   {"session_id"?: text, "count"?: N (-1: until removed), "deltas"?: [text],
//    "extra_events"?: [object], "end"?: "done" | "error" | "close" | "abort",
//    "deltas_before_end"?: N, "error_message"?: text, "final_event"?: object, "pause_ms"?: N}
// `extra_events` go out as they are after the deltas; `final_event` replaces the generated
// "done" or "error" event, so that malformed events can be played too. A script with
// "plain_data"?: object answers plain requests instead, with that object as the answer's `data`;
// streams never take it, and plain requests take no other script.
struct TranslationStreamScript {
    enum class End { Done, Error, Close, Abort };

    int id = 0;
    std::optional<QString> sessionId; // any session when absent
    int remaining = 1;
    std::optional<QStringList> deltas; // the real translation's pieces when absent
    QList<QJsonObject> extraEvents;
    End end = End::Done;
    std::optional<int> deltasBeforeEnd; // all when absent
    QString errorMessage = QStringLiteral("llm unavailable");
    std::optional<QJsonObject> finalEvent;
    std::optional<int> pauseMs;
    std::optional<QJsonObject> plainData;

    // Throws ApiError INVALID_REQUEST.
    static TranslationStreamScript fromJson(const QJsonObject& json);
    QJsonObject toJson() const;
};

// The scripts waiting for their streams, applied in the order they were added.
class TranslationStreamScripts {
public:
    int add(TranslationStreamScript script);
    // The first script for this session and form (plain or streamed), counted as used.
    std::optional<TranslationStreamScript> take(const QString& sessionId, bool plain = false);
    QList<TranslationStreamScript> scripts() const { return m_scripts; }
    void clear() { m_scripts.clear(); }

private:
    QList<TranslationStreamScript> m_scripts;
    int m_nextId = 1;
};

} // namespace localserver
