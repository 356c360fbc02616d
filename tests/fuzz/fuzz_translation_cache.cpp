// The translation cache's stored text, read back by its order-keeping reader. What it accepts
// Qt's JSON parser accepts too, with the same texts under the same keys; what it writes it reads
// back unchanged; and an object of texts that Qt reads, written out again as standard JSON, it
// reads as well (Qt's parser also takes raw control characters, which no writer puts there).
#include "features/translation/data/translation_cache_entries.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>

namespace {

// The object Qt's parser reads from `text` when every value is a text.
std::optional<QJsonObject> textsObject(const QString& text)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        return std::nullopt;
    }
    const QJsonObject object = document.object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (!it.value().isString()) {
            return std::nullopt;
        }
    }
    return object;
}

bool hasLoneSurrogate(const QString& text)
{
    return QString::fromUtf8(text.toUtf8()) != text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::optional<TranslationCacheEntries> entries = TranslationCacheEntries::decode(text);
    const std::optional<QJsonObject> qtObject = textsObject(text);
    if (entries) {
        const QString encoded = entries->encode();
        const auto again = TranslationCacheEntries::decode(encoded);
        if (!again || again->entries() != entries->entries()) {
            std::abort(); // what the cache writes must read back as it was
        }
        bool comparable = true;
        for (const auto& [key, value] : entries->entries()) {
            comparable = comparable && !hasLoneSurrogate(key) && !hasLoneSurrogate(value);
        }
        // Qt's parser turns escaped lone surrogates into replacement characters; the cache
        // keeps them, so only texts without them are compared.
        if (comparable) {
            if (!qtObject || qtObject->size() != entries->size()) {
                std::abort();
            }
            for (const auto& [key, value] : entries->entries()) {
                if (qtObject->value(key).toString() != value) {
                    std::abort();
                }
            }
        }
    }
    if (qtObject) {
        const auto written = TranslationCacheEntries::decode(
            QString::fromUtf8(QJsonDocument(*qtObject).toJson(QJsonDocument::Compact)));
        if (!written || written->size() != qtObject->size()) {
            std::abort(); // an object of texts from a standard writer must not be thrown away
        }
        for (const auto& [key, value] : written->entries()) {
            if (qtObject->value(key).toString() != value) {
                std::abort();
            }
        }
    }
    TranslationCacheEntries trimmed = entries.value_or(TranslationCacheEntries{});
    trimmed.trimTo(trimmed.size() / 2);
    for (const auto& [key, value] : trimmed.entries()) {
        if (trimmed.value(key) != value) {
            std::abort();
        }
    }
    return 0;
}
