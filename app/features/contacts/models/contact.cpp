/*
 * Converts contacts from and to JSON and derives the name and initials shown for them. Both
 * directions use the same keys. The initials build on preferredName, so a change to its fallback
 * order changes them too.
 */
#include "features/contacts/models/contact.h"

#include "core/l10n/grapheme_text.h"
#include "core/network/iso_date_time.h"
#include "core/network/json_fields.h"
#include "features/contacts/models/contact_json_fields.h"

Contact Contact::fromJson(const QJsonObject& json)
{
    using namespace json_fields;
    Contact contact;
    // The only required key, because lists tell contacts apart by it and preferredName falls back
    // to it.
    contact.id = requiredString(json, u"id");
    contact.displayName = optionalString(json, u"display_name").value_or(QString());
    contact.remarkName = optionalString(json, u"remark_name").value_or(QString());
    contact.phone = optionalString(json, u"phone").value_or(QString());
    contact.avatarUrl = contact_json::optionalNonEmptyString(json, u"avatar_url");
    contact.isBlacklisted = optionalBool(json, u"is_blacklisted").value_or(false);
    contact.createdAtMicros = contact_json::optionalDateTime(json, u"created_at");
    contact.updatedAtMicros = contact_json::optionalDateTime(json, u"updated_at");
    return contact;
}

QJsonObject Contact::toJson() const
{
    QJsonObject json{
        {QStringLiteral("id"), id},
        {QStringLiteral("display_name"), displayName},
        {QStringLiteral("remark_name"), remarkName},
        {QStringLiteral("phone"), phone},
        {QStringLiteral("is_blacklisted"), isBlacklisted},
    };
    // Unset values are left out rather than written as null or empty text.
    if (avatarUrl) {
        json.insert(QStringLiteral("avatar_url"), *avatarUrl);
    }
    if (createdAtMicros) {
        json.insert(QStringLiteral("created_at"), iso_date_time::formatUtc(*createdAtMicros));
    }
    if (updatedAtMicros) {
        json.insert(QStringLiteral("updated_at"), iso_date_time::formatUtc(*updatedAtMicros));
    }
    return json;
}

QString Contact::preferredName() const
{
    const QString remark = remarkName.trimmed();
    if (!remark.isEmpty()) {
        return remark;
    }
    const QString name = displayName.trimmed();
    // A blank remark and the name " Ann " give "Ann"; when both are blank, the id is returned as
    // it stands.
    return name.isEmpty() ? id : name;
}

QString Contact::initials() const
{
    // Trimmed again because the id fallback comes back untrimmed; an id of spaces thus ends in
    // "?".
    const QString name = preferredName().trimmed();
    if (name.isEmpty()) {
        return QStringLiteral("?");
    }
    // Cuts by user-perceived characters, so an emoji made of several code points is not split.
    return grapheme_text::first(name, 2);
}

QDateTime Contact::createdAtDateTime() const
{
    return contact_json::toDateTime(createdAtMicros);
}

QDateTime Contact::updatedAtDateTime() const
{
    return contact_json::toDateTime(updatedAtMicros);
}
