/*
 * Decodes a release from the backend's JSON and picks the notes to show for a language. The plain
 * text and number members are strict about their type, while each entry of the notes is turned
 * into text whatever its type, so an odd note does not lose the whole release. fromJson stores the
 * notes by language code, and notesFor searches them later.
 */
#include "features/app_update/models/app_release.h"

#include "core/network/json_decode_error.h"
#include "core/network/json_fields.h"

#include <QJsonDocument>
#include <QJsonValue>
#include <QLocale>

#include <cmath>
#include <limits>

namespace {

// An absent text becomes "", so callers cannot tell it from one that was sent blank.
QString trimmedText(const QJsonObject& json, QStringView key)
{
    return json_fields::optionalString(json, key).value_or(QString()).trimmed();
}

// The value passes through a double, which holds every whole number exactly only up to 2^53. A
// fraction is cut off: 1048576.9 gives 1048576.
qint64 integer(const QJsonObject& json, QStringView key)
{
    const QJsonValue value = json.value(key);
    if (value.isUndefined() || value.isNull()) {
        return 0;
    }
    if (!value.isDouble()) {
        throw JsonDecodeError("release." + key.toString().toStdString() + " is not a number");
    }
    // Whole numbers towards zero; values beyond the integer range stop at its ends.
    const double number = std::trunc(value.toDouble());
    // Converting NaN to an integer is undefined, so it must be caught before the cast; the range
    // checks below would let it through, as comparisons with NaN are false.
    if (std::isnan(number)) {
        return 0;
    }
    // The cast is also undefined outside the qint64 range, which ends near 9.223e18. The cut comes
    // slightly earlier, so 9.21e18 already becomes the maximum.
    if (number >= 9.2e18) {
        return std::numeric_limits<qint64>::max();
    }
    if (number <= -9.2e18) {
        return std::numeric_limits<qint64>::min();
    }
    return static_cast<qint64>(number);
}

QString asText(const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        return QString();
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double:
        // Writes the shortest text that reads back as the same number: 1.5 gives "1.5" and 2.0
        // gives "2".
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    }
    return QString();
}

} // namespace

QString AppRelease::notesFor(const QString& languageCode) const
{
    // A blank entry counts as missing: for "de", with a "de" note of spaces and an "en" note
    // "Fixes", the result is "Fixes". Asking for "en" or "zh" merely tries that entry twice.
    for (const QString& code : {languageCode, QStringLiteral("en"), QStringLiteral("zh")}) {
        const QString text = notes.value(code).trimmed();
        if (!text.isEmpty()) {
            return text;
        }
    }
    return QString();
}

AppRelease AppRelease::fromJson(const QJsonObject& json)
{
    AppRelease release;
    release.version = trimmedText(json, u"version");
    release.build = integer(json, u"build");
    const QJsonValue notes = json.value(QLatin1String("notes"));
    if (notes.isObject()) {
        const QJsonObject byLanguage = notes.toObject();
        for (auto it = byLanguage.begin(); it != byLanguage.end(); ++it) {
            // The text is stored untrimmed, since notesFor trims on reading. A null note is stored
            // as an empty text, which notesFor passes over.
            release.notes.insert(it.key(), asText(it.value()));
        }
    }
    release.storeUrl = trimmedText(json, u"store_url");
    release.downloadUrl = trimmedText(json, u"download_url");
    release.fileSha256 = trimmedText(json, u"file_sha256").toLower();
    release.fileSize = integer(json, u"file_size");
    return release;
}
