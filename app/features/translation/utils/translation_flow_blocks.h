#pragma once

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>

#include <optional>
#include <utility>

// What the request block shows of a streamed translation request.
struct TranslationFlowRequest {
    QJsonObject requestBody{};
    QString direction{};
    QString messageKey{};
    QString normalizedTargetLanguage{};
    QString scope{};
    QString targetLanguage{}; // as the caller gave it
    QString sourceText{};
    bool translateAllSupported = false;
};

// What the done block shows of a finished stream.
struct TranslationFlowDone {
    qsizetype bufferLength = 0;
    int deltaCount = 0;
    std::optional<QString> detectedLanguage{};
    QString messageKey{};
    QString primaryTranslation{};
    QString requestTargetLanguage{};
    std::optional<QString> responseTargetLanguage{};
    QString scope{};
    QString status{};
    QList<std::pair<QString, QString>> translations{}; // language to text, in the order received
};

// What the client block shows of the text a chat decided to display.
struct TranslationFlowClientResolve {
    QString direction{};
    QString displayText{};
    bool isOutgoing = false;
    QString messageKey{};
    QString scope{};
    QString selectedFrom{};
    QString expectedLanguage{};
    QMap<QString, QString> storedTranslations{}; // language to text
};

// The text of the boxed log blocks that trace one message's translation from request to
// display: a header, "┃ label: value" lines and a closing rule.
class TranslationFlowBlocks final {
public:
    TranslationFlowBlocks() = delete;

    static QString request(const TranslationFlowRequest& request);
    static QString streamDone(const TranslationFlowDone& done);
    static QString streamError(const QString& detail, const QString& errorKey,
                               const QString& messageKey, const QString& scope);
    static QString streamClosedEarly(const QString& collectedText, int deltaCount,
                                     const QString& messageKey, const QString& scope);
    static QString clientResolve(const TranslationFlowClientResolve& resolve);
    static QString clientRejectedFallback(const std::optional<QString>& streamBuffer,
                                          const QString& messageKey,
                                          const std::optional<QString>& primaryTranslation,
                                          const QString& targetLanguage);
    static QString cacheHit(const QString& cachedText, const QString& messageKey,
                            const QString& cacheLanguage);
    static QString cacheRejected(const QString& cachedText, const QString& messageKey,
                                 const QString& cacheLanguage);

    // The findings of the done block joined with " | ", or "none".
    static QString doneDiagnosis(const TranslationFlowDone& done);
};
