/*
 * Masks secrets in JSON before it is logged. Body text is parsed, copied by a recursive walk that
 * replaces the values of secret keys, and written out again as compact JSON. The walk builds new
 * objects and arrays, so the value passed in is left unchanged.
 */
#include "localserver/core/secret_masker.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

namespace localserver {

namespace {

// The entries must be lower case, because the look-up lowers the key before it searches.
const QSet<QString>& secretKeys()
{
    // The client's list: account secrets, captcha proofs, tokens and the object-storage temporary
    // credentials.
    static const QSet<QString> keys{
        QStringLiteral("password"),       QStringLiteral("confirm_password"),
        QStringLiteral("new_password"),   QStringLiteral("verification_code"),
        QStringLiteral("captcha_token"),  QStringLiteral("captcha"),
        QStringLiteral("pass_token"),     QStringLiteral("captcha_output"),
        QStringLiteral("lot_number"),     QStringLiteral("access_token"),
        QStringLiteral("refresh_token"),  QStringLiteral("authorization"),
        QStringLiteral("user_sig"),       QStringLiteral("tmp_secret_id"),
        QStringLiteral("tmp_secret_key"), QStringLiteral("session_token"),
    };
    return keys;
}

// The client's rule: passwords (at most 20 characters), codes and other short secrets are hidden
// whole; a longer value keeps 4 characters at each end, at most a third of it.
constexpr qsizetype kFullyMaskedMaxLength = 23;
constexpr qsizetype kVisibleEndLength = 4;

// Gives any JSON value a text form, so that its length can be measured and its ends cut; null and
// undefined give an empty text.
QString textOf(const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double:
        return value.toVariant().toString();
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        break;
    }
    return {};
}

} // namespace

bool SecretMasker::isSecretKey(const QString& key)
{
    return secretKeys().contains(key.toLower());
}

QString SecretMasker::maskValue(const QJsonValue& value)
{
    if (value.isNull() || value.isUndefined())
        return QStringLiteral("***");
    const QString text = textOf(value);
    // At 24 characters the 8 visible ones are exactly a third; at 23 they would be more, so 23 is
    // the last length hidden whole.
    if (text.size() <= kFullyMaskedMaxLength)
        return QStringLiteral("***");
    return text.left(kVisibleEndLength) + QStringLiteral("...") + text.right(kVisibleEndLength);
}

QJsonValue SecretMasker::mask(const QJsonValue& value)
{
    if (value.isObject()) {
        QJsonObject masked;
        const QJsonObject object = value.toObject();
        // The key is tested before the walk goes deeper, so a secret key that holds an object or
        // array is masked as one text and none of its inner structure is kept.
        for (auto it = object.begin(); it != object.end(); ++it)
            masked.insert(it.key(), isSecretKey(it.key()) ? QJsonValue(maskValue(it.value()))
                                                          : mask(it.value()));
        return masked;
    }
    if (value.isArray()) {
        QJsonArray masked;
        for (const QJsonValue& element : value.toArray())
            masked.append(mask(element));
        return masked;
    }
    // Numbers, texts, booleans and nulls under ordinary keys, or directly in an array, pass
    // through as they are.
    return value;
}

QString SecretMasker::maskedBodyText(const QByteArray& body)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError)
        return QString::fromUtf8(body);
    // QJsonObject keeps its keys sorted, so {"password":"abc","a":1} is logged as
    // {"a":1,"password":"***"}.
    const QJsonValue masked =
        mask(document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array()));
    return textOf(masked);
}

} // namespace localserver
