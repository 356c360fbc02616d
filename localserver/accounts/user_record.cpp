/*
 * Maps one row of the users table to a UserRecord, and a UserRecord to the JSON object sent to the
 * client. The select list and the row reader are tied by position, not by name. UserStore builds
 * its SELECT and INSERT statements from the same list, so a new column must be added to the list,
 * the reader and the store's bound values together.
 */
#include "localserver/accounts/user_record.h"

#include <QVariant>

namespace localserver {

// The password hash and updatedAt are left out, so neither reaches whoever receives this object.
QJsonObject UserRecord::toAuthUserJson() const
{
    return {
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
        {QStringLiteral("created_at"), createdAt},
    };
}

// Phone stands before email here, the reverse of the JSON above; the seventeen names match indexes
// 0 to 16 in fromQuery.
QString UserRecord::columns()
{
    return QStringLiteral(
        "id, phone, email, password_hash, display_name, avatar_url, gender, country, bio, "
        "account_type, locale, translation_auto, translation_target_language, "
        "translation_show_original, status, created_at, updated_at");
}

// The query must already stand on a row: nothing here calls next() or checks for one.
UserRecord UserRecord::fromQuery(const QSqlQuery& query)
{
    UserRecord user;
    user.id = query.value(0).toString();
    user.phone = query.value(1).toString();
    user.email = query.value(2).toString();
    user.passwordHash = query.value(3).toString();
    user.displayName = query.value(4).toString();
    user.avatarUrl = query.value(5).toString();
    user.gender = query.value(6).toString();
    user.country = query.value(7).toString();
    user.bio = query.value(8).toString();
    user.accountType = query.value(9).toString();
    user.locale = query.value(10).toString();
    user.translationAuto = query.value(11).toBool();
    user.translationTargetLanguage = query.value(12).toString();
    user.translationShowOriginal = query.value(13).toBool();
    user.status = query.value(14).toString();
    user.createdAt = query.value(15).toString();
    user.updatedAt = query.value(16).toString();
    return user;
}

} // namespace localserver
