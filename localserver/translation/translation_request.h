#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

namespace localserver {

// The body of POST /translation/sessions/{sessionId}/messages, checked.
struct TranslationRequest {
    static constexpr qsizetype kMaxTextLength = 5000;

    QString text;
    QString targetLanguage; // "zh", "ru" or "en"
    QString direction;      // "outgoing" or "incoming"
    bool stream = false;
    std::optional<QString> messageId;
    std::optional<QString> scene;
    std::optional<QString> sourceMessageId;
    std::optional<QString> sourceConversationId;
    bool translateAllSupported = false;

    bool isIncoming() const { return direction == u"incoming"; }

    // Throws ApiError: INVALID_INPUT (400) for an empty or over-long text or an unknown
    // language or direction, INVALID_REQUEST for a member of the wrong type.
    static TranslationRequest fromJson(const QJsonObject& body);
};

} // namespace localserver
