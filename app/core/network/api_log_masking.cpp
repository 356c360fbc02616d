/*
 * Prepares JSON values and text for the log. sanitizeForLog walks objects and lists and replaces
 * members by key, leaving the hiding itself to maskValue; cutForLog then shortens the serialized
 * text. Masking has to come first, since it needs the member names that a cut text no longer
 * offers in a parsable form.
 */
#include "core/network/api_log_masking.h"

#include "core/network/json_text.h"

#include <QJsonArray>
#include <QJsonObject>

#include <array>

namespace api_log_masking {
namespace {

// Account secrets, captcha proofs, tokens and the object-storage temporary credentials.
constexpr std::array kMaskedKeys = {
    u"password",      u"confirm_password", u"new_password",   u"verification_code",
    u"captcha_token", u"captcha",          u"pass_token",     u"captcha_output",
    u"lot_number",    u"access_token",     u"refresh_token",  u"authorization",
    u"user_sig",      u"tmp_secret_id",    u"tmp_secret_key", u"session_token",
};

// A value keeps its ends only when they show at most a third of it; shorter secrets (passwords,
// codes) are hidden whole.
constexpr qsizetype kFullyMaskedMaxLength = 23;
// The shortest text that shows its ends has 24 characters: 4 + 4 visible of 24 is exactly a third.
constexpr qsizetype kVisibleEndLength = 4;

} // namespace

bool isMaskedKey(QStringView key)
{
    const QString lower = key.toString().toLower();
    for (const char16_t* masked : kMaskedKeys) {
        if (lower == QStringView(masked)) {
            return true;
        }
    }
    return false;
}

QJsonValue sanitizeForLog(const QJsonValue& value)
{
    if (value.isObject()) {
        QJsonObject sanitized;
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it) {
            // The key is tested before the value is walked, so an object or list under a masked
            // key is masked as one text and its members never appear.
            sanitized.insert(it.key(), isMaskedKey(it.key()) ? QJsonValue(maskValue(it.value()))
                                                             : sanitizeForLog(it.value()));
        }
        return sanitized;
    }
    if (value.isArray()) {
        QJsonArray sanitized;
        for (const QJsonValue& element : value.toArray()) {
            sanitized.append(sanitizeForLog(element));
        }
        return sanitized;
    }
    return value;
}

QString maskValue(const QJsonValue& value)
{
    if (value.isUndefined() || value.isNull()) {
        return QStringLiteral("***");
    }
    const QString text = value.isString() ? value.toString() : json_text::serialize(value);
    if (text.size() <= kFullyMaskedMaxLength) {
        return QStringLiteral("***");
    }
    return text.left(kVisibleEndLength) + QStringLiteral("...") + text.right(kVisibleEndLength);
}

QString cutForLog(const QString& text, qsizetype maxLength)
{
    if (text.size() <= maxLength) {
        return text;
    }
    qsizetype kept = maxLength;
    // Never split a surrogate pair.
    if (kept > 0 && text.at(kept - 1).isHighSurrogate()) {
        --kept;
    }
    // The number is the full length, not what was cut off: 2500 characters at a limit of 2000 give
    // "(truncated 2500 chars)".
    return text.left(kept) + QStringLiteral("...(truncated %1 chars)").arg(text.size());
}

} // namespace api_log_masking
