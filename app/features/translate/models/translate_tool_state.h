#pragma once

#include <QMetaType>
#include <QObject>
#include <QString>

#include <optional>

// What copyWith changes: an absent value keeps the current one. `clearResult` drops the result
// and the clarification, `clearError` the error key, whatever is given for them.
struct TranslateToolChanges {
    std::optional<QString> targetLanguageCode{};
    std::optional<bool> isInitialized{};
    std::optional<bool> isTranslating{};
    std::optional<QString> resultText{};
    std::optional<QString> clarificationText{};
    std::optional<QString> errorKey{};
    bool clearResult = false;
    bool clearError = false;
};

// The translate tool: the target language ("zh", "ru" or "en"), whether the stored or profile
// language has been applied, a running translation, its result with the readings to choose from
// when the backend asks back, and the message key of the last failure.
class TranslateToolState {
    Q_GADGET
    Q_PROPERTY(QString targetLanguageCode READ targetLanguageCode)
    Q_PROPERTY(bool isInitialized READ isInitialized)
    Q_PROPERTY(bool isTranslating READ isTranslating)
    Q_PROPERTY(bool hasResult READ hasResult)
    Q_PROPERTY(QString resultText READ resultTextOrEmpty)
    Q_PROPERTY(bool hasClarification READ hasClarification)
    Q_PROPERTY(QString clarificationText READ clarificationTextOrEmpty)
    Q_PROPERTY(QString errorKey READ errorKeyOrEmpty)

public:
    TranslateToolState() = default;

    const QString& targetLanguageCode() const { return m_targetLanguageCode; }
    bool isInitialized() const { return m_isInitialized; }
    bool isTranslating() const { return m_isTranslating; }
    const std::optional<QString>& resultText() const { return m_resultText; }
    const std::optional<QString>& clarificationText() const { return m_clarificationText; }
    const std::optional<QString>& errorKey() const { return m_errorKey; }
    bool hasResult() const { return m_resultText.has_value(); }
    QString resultTextOrEmpty() const { return m_resultText.value_or(QString()); }
    bool hasClarification() const { return m_clarificationText.has_value(); }
    QString clarificationTextOrEmpty() const { return m_clarificationText.value_or(QString()); }
    QString errorKeyOrEmpty() const { return m_errorKey.value_or(QString()); }

    TranslateToolState copyWith(const TranslateToolChanges& changes) const;

    bool operator==(const TranslateToolState& other) const = default;

private:
    QString m_targetLanguageCode = QStringLiteral("zh");
    bool m_isInitialized = false;
    bool m_isTranslating = false;
    std::optional<QString> m_resultText;
    std::optional<QString> m_clarificationText;
    std::optional<QString> m_errorKey;
};

Q_DECLARE_METATYPE(TranslateToolState)
