/*
 * Loads phrases from JSON into a list, with an index from folded key to list position, and answers
 * lookups from both. Each phrase is indexed under its text in all three languages, so a lookup
 * finds it without being told the source language. Loading and translating fold text through the
 * same PhraseKey::of(), and a match depends on that. A missing phrase text or question stops the
 * loading with PhraseBookError, so a finished book has all of them.
 */
#include "localserver/translation/phrase_book.h"

#include "localserver/translation/phrase_key.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace localserver {

namespace {

const QStringList kLanguages = {QStringLiteral("zh"), QStringLiteral("ru"), QStringLiteral("en")};

// A missing key reads as an undefined value, which is not a string, so it throws just like a blank
// or wrongly typed one. The text is returned untrimmed.
QString requiredText(const QJsonObject& object, const QString& key)
{
    const QJsonValue value = object.value(key);
    if (!value.isString() || value.toString().trimmed().isEmpty()) {
        throw PhraseBookError("phrase book entry without \"" + key.toStdString() + "\"");
    }
    return value.toString();
}

// Sentences with their closing punctuation: "Hi! How are you?" gives "Hi!" and "How are you?".
QStringList sentencesOf(QStringView text)
{
    // A sentence needs at least one character that is not closing punctuation, then takes all the
    // marks and blanks after it: "Wait... Hi!" gives "Wait..." and "Hi!".
    static const QRegularExpression sentence(QStringLiteral("[^.!?。！？…]+[.!?。！？…]*\\s*"));
    QStringList result;
    QRegularExpressionMatchIterator it = sentence.globalMatch(text.toString());
    while (it.hasNext()) {
        const QString part = it.next().captured().trimmed();
        if (!part.isEmpty()) {
            result.append(part);
        }
    }
    return result;
}

} // namespace

const PhraseBook& PhraseBook::builtIn()
{
    // Parsed once, on the first call. If loading throws, the static stays uninitialized and the
    // next call tries again.
    static const PhraseBook book = [] {
        QFile file(QStringLiteral(":/localserver/translation/phrase_book.json"));
        if (!file.open(QIODevice::ReadOnly)) {
            throw PhraseBookError("the built-in phrase book is missing");
        }
        return fromJson(file.readAll());
    }();
    return book;
}

PhraseBook PhraseBook::fromJson(const QByteArray& json)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (!document.isObject()) {
        throw PhraseBookError("phrase book is not a JSON object: " +
                              error.errorString().toStdString());
    }
    const QJsonObject root = document.object();
    PhraseBook book;
    for (const QJsonValue& item : root.value(QStringLiteral("phrases")).toArray()) {
        Phrase phrase;
        for (const QString& language : kLanguages) {
            phrase.texts.insert(language, requiredText(item.toObject(), language));
        }
        for (const QString& language : kLanguages) {
            const QString key = PhraseKey::of(phrase.texts.value(language)).key;
            // The first phrase to claim a key keeps it, so the order in the data file decides
            // between duplicates. The phrase is appended only after this loop, which makes the
            // current size its future position: 0 for the first one.
            if (!book.m_index.contains(key)) {
                book.m_index.insert(key, book.m_phrases.size());
            }
        }
        book.m_phrases.append(phrase);
    }
    if (book.m_phrases.isEmpty()) {
        throw PhraseBookError("phrase book without phrases");
    }
    // Questions are required in every language, whereas a book without clarifications loads
    // normally with an empty list.
    const QJsonObject questions = root.value(QStringLiteral("questions")).toObject();
    for (const QString& language : kLanguages) {
        book.m_questions.insert(language, requiredText(questions, language));
    }
    for (const QJsonValue& item : root.value(QStringLiteral("clarifications")).toArray()) {
        const QJsonObject object = item.toObject();
        Ambiguity ambiguity{requiredText(object, QStringLiteral("language")),
                            requiredText(object, QStringLiteral("word")),
                            {}};
        const QJsonObject options = object.value(QStringLiteral("options")).toObject();
        for (auto it = options.begin(); it != options.end(); ++it) {
            QStringList readings;
            for (const QJsonValue& reading : it.value().toArray()) {
                readings.append(reading.toString());
            }
            ambiguity.options.insert(it.key(), readings);
        }
        book.m_ambiguities.append(ambiguity);
    }
    return book;
}

std::optional<QString> PhraseBook::translate(QStringView text, const QString& targetLanguage) const
{
    // The whole text goes first because a stored phrase may itself contain punctuation that
    // sentencesOf() would cut at.
    if (std::optional<QString> whole = translateSentence(text, targetLanguage)) {
        return whole;
    }
    const QStringList sentences = sentencesOf(text);
    if (sentences.size() < 2) {
        return std::nullopt;
    }
    QStringList translated;
    for (const QString& sentence : sentences) {
        std::optional<QString> part = translateSentence(sentence, targetLanguage);
        // One unknown sentence rejects the whole text, so a caller gets no half-translated result.
        if (!part) {
            return std::nullopt;
        }
        translated.append(*part);
    }
    // Chinese sentences follow each other without a space.
    return translated.join(targetLanguage == u"zh" ? QString() : QStringLiteral(" "));
}

std::optional<QString> PhraseBook::translateSentence(QStringView sentence,
                                                     const QString& targetLanguage) const
{
    const PhraseKey folded = PhraseKey::of(sentence);
    const auto it = m_index.constFind(folded.key);
    // Text made only of punctuation folds to an empty key and counts as not found.
    if (folded.key.isEmpty() || it == m_index.constEnd()) {
        return std::nullopt;
    }
    // The stored ending gives way to the one the user typed: if "hello" is stored with "你好！", then
    // "Hello?" yields "你好？". The target has to be one of kLanguages, the only keys in texts.
    const QString target = m_phrases.at(*it).texts.value(targetLanguage);
    return withoutTrailingPunctuation(target) +
           punctuationFor(folded.trailingPunctuation, targetLanguage);
}

std::optional<PhraseClarification> PhraseBook::clarify(QStringView text,
                                                       const QString& targetLanguage) const
{
    const QString key = PhraseKey::of(text).key;
    for (const Ambiguity& ambiguity : m_ambiguities) {
        // The word is compared as it stands in the data file, so it has to be written there in
        // folded form: lower case, "е" for "ё", no closing punctuation. The first entry with
        // options for the target wins.
        if (ambiguity.word == key && ambiguity.options.contains(targetLanguage)) {
            return PhraseClarification{ambiguity.word,
                                       m_questions.value(targetLanguage).arg(ambiguity.word),
                                       ambiguity.options.value(targetLanguage)};
        }
    }
    return std::nullopt;
}

} // namespace localserver
