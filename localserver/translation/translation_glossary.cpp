/*
 * Loads a word list with Chinese, Russian and English forms from JSON and answers lookups by the
 * folded key that PhraseKey::of yields. fromJson files an entry's whole set of forms under the key
 * of each form, so translate needs one hash lookup whatever the source language, provided both
 * sides fold in the same way.
 */
#include "localserver/translation/translation_glossary.h"

#include "localserver/translation/phrase_book.h"
#include "localserver/translation/phrase_key.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace localserver {

const TranslationGlossary& TranslationGlossary::builtIn()
{
    // Parsed on the first call. If the lambda throws, the static stays uninitialised and the next
    // call tries again.
    static const TranslationGlossary glossary = [] {
        QFile file(QStringLiteral(":/localserver/translation/glossary.json"));
        if (!file.open(QIODevice::ReadOnly)) {
            throw PhraseBookError("the built-in glossary is missing");
        }
        return fromJson(file.readAll());
    }();
    return glossary;
}

TranslationGlossary TranslationGlossary::fromJson(const QByteArray& json)
{
    // Malformed JSON gives a null document whose object is empty, so it ends at the "glossary
    // without words" error below.
    const QJsonDocument document = QJsonDocument::fromJson(json);
    TranslationGlossary glossary;
    for (const QJsonValue& item : document.object().value(QStringLiteral("words")).toArray()) {
        const QJsonObject entry = item.toObject();
        QHash<QString, QString> forms;
        for (const QString& language :
             {QStringLiteral("zh"), QStringLiteral("ru"), QStringLiteral("en")}) {
            const QString form = entry.value(language).toString();
            if (form.isEmpty()) {
                throw PhraseBookError("glossary entry without \"" + language.toStdString() + "\"");
            }
            forms.insert(language, form);
        }
        for (const QString& form : std::as_const(forms)) {
            const QString key = PhraseKey::of(form).key;
            // The earliest entry keeps a shared key; a later entry stays reachable through its
            // forms that were still free.
            if (!glossary.m_words.contains(key)) {
                glossary.m_words.insert(key, forms);
            }
        }
    }
    if (glossary.m_words.isEmpty()) {
        throw PhraseBookError("glossary without words");
    }
    return glossary;
}

std::optional<QString> TranslationGlossary::translate(QStringView word,
                                                      const QString& targetLanguage) const
{
    const auto it = m_words.constFind(PhraseKey::of(word).key);
    if (it == m_words.constEnd()) {
        return std::nullopt;
    }
    // A known word with a language code outside the three yields an empty string, not nullopt.
    return it->value(targetLanguage);
}

} // namespace localserver
