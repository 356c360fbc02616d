/*
 * Keeps the translations as a list of pairs, because the order of the answer matters and
 * QJsonObject sorts its members by key. fromJson first settles the order of the languages and then
 * decodes their entries; the lookups walk the list from the front, where each code occurs at most
 * once.
 */
#include "features/translation/models/translation_language_results.h"

#include "core/network/json_decode_error.h"

#include <QJsonObject>
#include <QSet>

#include <algorithm>

TranslationLanguageResults TranslationLanguageResults::fromJson(const QJsonValue& value,
                                                                const QStringList& order)
{
    TranslationLanguageResults results;
    if (value.isUndefined() || value.isNull()) {
        return results;
    }
    if (!value.isObject()) {
        throw JsonDecodeError("member \"translations\" is not an object");
    }
    const QJsonObject object = value.toObject();
    QStringList languages;
    QSet<QString> listed;
    for (const QString& language : order) {
        // Names the object lacks are dropped and a repeated name counts once. With order ru, en,
        // ru and the members en, ru, zh the list becomes ru, en; the next loop adds zh.
        if (object.contains(language) && !listed.contains(language)) {
            listed.insert(language);
            languages.append(language);
        }
    }
    for (const QString& language : object.keys()) {
        if (!listed.contains(language)) {
            languages.append(language);
        }
    }
    for (const QString& language : languages) {
        const QJsonValue entry = object.value(language);
        // keys() can therefore be shorter than the object. An entry that is an object but holds a
        // wrong type still throws out of fromJson.
        if (entry.isObject()) {
            results.m_entries.append(
                {language, TranslationLanguageResult::fromJson(entry.toObject())});
        }
    }
    return results;
}

bool TranslationLanguageResults::contains(const QString& language) const
{
    return std::any_of(m_entries.cbegin(), m_entries.cend(),
                       [&](const Entry& entry) { return entry.first == language; });
}

TranslationLanguageResult TranslationLanguageResults::value(const QString& language) const
{
    for (const auto& [code, result] : m_entries) {
        if (code == language) {
            return result;
        }
    }
    // An entry without content looks the same as an unknown language; contains tells them apart.
    return {};
}

QStringList TranslationLanguageResults::keys() const
{
    QStringList codes;
    codes.reserve(m_entries.size());
    for (const auto& entry : m_entries) {
        codes.append(entry.first);
    }
    return codes;
}
