/*
 * Converts a user between JSON and the struct, and derives the values shown for it. Both the
 * backend's answers and the locally stored user pass through fromJson, so it has to accept what
 * toJson writes. The creation time is held in microseconds and cut to milliseconds only when a
 * QDateTime is asked for.
 */
#include "features/auth/models/auth_user.h"

#include "core/network/iso_date_time.h"
#include "core/network/json_fields.h"

#include <QTimeZone>

AuthUser AuthUser::fromJson(const QJsonObject& json)
{
    using namespace json_fields;
    AuthUser user;
    user.id = requiredString(json, u"id");
    // From here on an absent key keeps the default that the member already has, so a sparse answer
    // still gives a usable user; only "id" is required.
    user.email = optionalString(json, u"email").value_or(user.email);
    user.phone = optionalString(json, u"phone").value_or(user.phone);
    user.displayName = optionalString(json, u"display_name").value_or(user.displayName);
    user.avatarUrl = optionalString(json, u"avatar_url").value_or(user.avatarUrl);
    user.gender = optionalString(json, u"gender").value_or(user.gender);
    user.country = optionalString(json, u"country").value_or(user.country);
    user.bio = optionalString(json, u"bio").value_or(user.bio);
    user.accountType = optionalString(json, u"account_type").value_or(user.accountType);
    user.locale = optionalString(json, u"locale").value_or(user.locale);
    user.translationAuto = optionalBool(json, u"translation_auto").value_or(user.translationAuto);
    user.translationTargetLanguage = optionalString(json, u"translation_target_language")
                                         .value_or(user.translationTargetLanguage);
    user.translationShowOriginal =
        optionalBool(json, u"translation_show_original").value_or(user.translationShowOriginal);
    user.status = optionalString(json, u"status").value_or(user.status);
    if (const auto createdAt = optionalString(json, u"created_at")) {
        user.createdAtMicros = iso_date_time::parseMicros(*createdAt);
    }
    return user;
}

QJsonObject AuthUser::toJson() const
{
    QJsonObject json{
        {QStringLiteral("id"), id},
        {QStringLiteral("email"), email},
        {QStringLiteral("phone"), phone},
        {QStringLiteral("display_name"), displayName},
        {QStringLiteral("avatar_url"), avatarUrl},
        {QStringLiteral("gender"), gender},
        {QStringLiteral("country"), country},
        {QStringLiteral("bio"), bio},
        {QStringLiteral("account_type"), accountType},
        {QStringLiteral("locale"), locale},
        {QStringLiteral("translation_auto"), translationAuto},
        {QStringLiteral("translation_target_language"), translationTargetLanguage},
        {QStringLiteral("translation_show_original"), translationShowOriginal},
        {QStringLiteral("status"), status},
    };
    // An unknown creation time is left out instead of written as zero, so that it reads back as
    // unknown and not as 1970.
    if (createdAtMicros) {
        json.insert(QStringLiteral("created_at"), iso_date_time::formatUtc(*createdAtMicros));
    }
    return json;
}

// Takes the phone, then the email, then the id, which is the last resort because fromJson requires
// it.
QString AuthUser::accountLabel() const
{
    if (!phone.isEmpty()) {
        return phone;
    }
    return email.isEmpty() ? id : email;
}

QDateTime AuthUser::createdAtDateTime() const
{
    if (!createdAtMicros) {
        // An invalid QDateTime stands for an unknown time; callers can test it with isValid().
        return QDateTime();
    }
    const qint64 micros = *createdAtMicros;
    // Rounds towards the earlier millisecond on both sides of the epoch. Plain division rounds
    // towards zero, which would move times before 1970 forward: -1 would become 0, but here -((1 +
    // 999) / 1000) gives -1. Likewise -1000 gives -1, -1001 gives -2, and 1999 gives 1.
    const qint64 millis = micros >= 0 ? micros / 1000 : -((-micros + 999) / 1000);
    return QDateTime::fromMSecsSinceEpoch(millis, QTimeZone::utc());
}
