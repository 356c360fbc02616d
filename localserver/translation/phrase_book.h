#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>
#include <stdexcept>

namespace localserver {

// The phrase book's data file could not be read.
class PhraseBookError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The question the translator asks back for an ambiguous single word.
struct PhraseClarification {
    QString word;
    QString question;
    QStringList options;
};

// A few hundred everyday phrases in Chinese, Russian and English, looked up after folding (see
// PhraseKey). The only real translations the stand-in server gives.
class PhraseBook {
public:
    // The data built into the server.
    static const PhraseBook& builtIn();
    // Throws PhraseBookError when `json` is not a phrase book.
    static PhraseBook fromJson(const QByteArray& json);

    // The whole text as one phrase, or every sentence of it as a phrase; the text's trailing
    // punctuation is put back in the target's form.
    std::optional<QString> translate(QStringView text, const QString& targetLanguage) const;
    // For a single word with several readings, the question in the target language.
    std::optional<PhraseClarification> clarify(QStringView text,
                                               const QString& targetLanguage) const;

    qsizetype size() const { return m_phrases.size(); }

private:
    struct Phrase {
        QHash<QString, QString> texts; // language to text
    };
    struct Ambiguity {
        QString language;
        QString word;
        QHash<QString, QStringList> options; // target language to readings
    };

    std::optional<QString> translateSentence(QStringView sentence,
                                             const QString& targetLanguage) const;

    QList<Phrase> m_phrases;
    QHash<QString, qsizetype> m_index; // folded key to its first phrase
    QList<Ambiguity> m_ambiguities;
    QHash<QString, QString> m_questions; // target language to question pattern
};

} // namespace localserver
