/*
 * Builds the JSON bodies and events of a translation answer. The plain answer and the closing
 * "done" event share one set of fields, so both report a result alike; the plain one adds the
 * question when the translator needs clarification, and the event adds its type. Each event object
 * carries a "type", which the framing function reads back to name the server-sent event.
 */
#include "localserver/translation/translation_answer.h"

#include "localserver/translation/stand_in_translator.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace localserver::translation_answer {

namespace {

// A translation without texts answers with an empty text and a confidence of 0.0, because
// primary() takes the first list element and must not be called on an empty list.
QJsonObject translationFields(const StandInTranslation& translation)
{
    QJsonObject translations;
    for (const StandInText& text : translation.texts) {
        translations.insert(text.language,
                            QJsonObject{{QStringLiteral("text"), text.text},
                                        {QStringLiteral("confidence"), text.confidence},
                                        {QStringLiteral("is_primary"),
                                         text.language == translation.targetLanguage}});
    }
    QJsonObject fields{{QStringLiteral("translation"),
                        translation.texts.isEmpty() ? QString() : translation.primary().text},
                       {QStringLiteral("status"), translation.clarification
                                                      ? QStringLiteral("needs_clarification")
                                                      : QStringLiteral("completed")},
                       {QStringLiteral("translations"), translations},
                       {QStringLiteral("target_lang"), translation.targetLanguage},
                       {QStringLiteral("confidence"),
                        translation.texts.isEmpty() ? 0.0 : translation.primary().confidence}};
    // The key is left out, not set to null, when no language was detected.
    if (translation.detectedLanguage) {
        fields.insert(QStringLiteral("detected_lang"), *translation.detectedLanguage);
    }
    return fields;
}

} // namespace

QJsonObject plainData(const StandInTranslation& translation)
{
    QJsonObject data = translationFields(translation);
    if (translation.clarification) {
        data.insert(QStringLiteral("clarification"),
                    QJsonObject{{QStringLiteral("question"), translation.clarification->question},
                                {QStringLiteral("options"),
                                 QJsonArray::fromStringList(translation.clarification->options)},
                                {QStringLiteral("word"), translation.clarification->word}});
    }
    return data;
}

QJsonObject doneEvent(const StandInTranslation& translation)
{
    QJsonObject event = translationFields(translation);
    event.insert(QStringLiteral("type"), QStringLiteral("done"));
    return event;
}

QJsonObject deltaEvent(const QString& text)
{
    return QJsonObject{{QStringLiteral("type"), QStringLiteral("delta")},
                       {QStringLiteral("text"), text}};
}

QJsonObject errorEvent(const QString& message)
{
    return QJsonObject{{QStringLiteral("type"), QStringLiteral("error")},
                       {QStringLiteral("message"), message}};
}

// The event must already hold its "type", or the event name comes out empty. Compact JSON escapes
// line breaks inside strings, so the payload always fits one data line: the delta "Hi" becomes
// "event: delta", then "data: {"text":"Hi","type":"delta"}", then the blank line that ends the
// frame.
QByteArray sseFrame(const QJsonObject& event)
{
    return "event: " + event.value(QStringLiteral("type")).toString().toUtf8() +
           "\ndata: " + QJsonDocument(event).toJson(QJsonDocument::Compact) + "\n\n";
}

} // namespace localserver::translation_answer
