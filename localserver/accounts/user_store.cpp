/*
 * Reads and writes the users table through the context's database and tells listeners about new
 * users and changed profiles. The lookups select the column list of UserRecord and let it decode
 * the row, so both stay in step. Writes stamp updated_at from the context's clock, and create and
 * updateProfile emit their signal after the statement has run.
 */
#include "localserver/accounts/user_store.h"

#include "localserver/core/iso_time.h"
#include "localserver/core/secret_tokens.h"
#include "localserver/core/server_context.h"

namespace localserver {

UserStore::UserStore(ServerContext& context, QObject* parent)
    : QObject(parent)
    , m_context(context)
{}

// An id with no row gives nullopt, which callers must check before using the record.
std::optional<UserRecord> UserStore::findById(const QString& id)
{
    QSqlQuery query = m_context.database().exec(QStringLiteral("SELECT ") + UserRecord::columns() +
                                                    QStringLiteral(" FROM users WHERE id = ?"),
                                                {id});
    if (!query.next())
        return std::nullopt;
    return UserRecord::fromQuery(query);
}

std::optional<UserRecord> UserStore::findByPhone(const QString& phone)
{
    QSqlQuery query = m_context.database().exec(QStringLiteral("SELECT ") + UserRecord::columns() +
                                                    QStringLiteral(" FROM users WHERE phone = ?"),
                                                {phone});
    if (!query.next())
        return std::nullopt;
    return UserRecord::fromQuery(query);
}

// Selects the constant 1 because only the presence of a row matters; no column is decoded.
bool UserStore::exists(const QString& id)
{
    return m_context.database()
        .exec(QStringLiteral("SELECT 1 FROM users WHERE id = ?"), {id})
        .next();
}

// Draws again while the id is taken, so a collision costs one more query. The id is not reserved:
// it is claimed only when create inserts the row.
QString UserStore::newUserId()
{
    for (;;) {
        const QString id = QLatin1Char('u') + SecretTokens::digits(7);
        if (!exists(id))
            return id;
    }
}

// Takes a copy so that the id and times can be filled in and handed back without a second read.
UserRecord UserStore::create(UserRecord user)
{
    if (user.id.isEmpty())
        user.id = newUserId();
    const QString now = toIsoTime(m_context.clock().now());
    // A creation time set by the caller is kept, while updatedAt is overwritten below in either
    // case.
    if (user.createdAt.isEmpty())
        user.createdAt = now;
    user.updatedAt = now;
    // The seventeen values must follow the order of columns(); swapping two texts would store them
    // in each other's column.
    m_context.database().exec(
        QStringLiteral("INSERT INTO users (") + UserRecord::columns() +
            QStringLiteral(") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {user.id, user.phone, user.email, user.passwordHash, user.displayName, user.avatarUrl,
         user.gender, user.country, user.bio, user.accountType, user.locale, user.translationAuto,
         user.translationTargetLanguage, user.translationShowOriginal, user.status, user.createdAt,
         user.updatedAt});
    // Emitted after the insert, so a directly connected slot can look the user up by id.
    Q_EMIT userCreated(user.id);
    return user;
}

// Phone, email, password hash, account type and status are not written. The returned record is the
// caller's copy with a new updatedAt, not a fresh read, so those fields come back just as they
// were passed in.
UserRecord UserStore::updateProfile(const UserRecord& user)
{
    UserRecord updated = user;
    updated.updatedAt = toIsoTime(m_context.clock().now());
    m_context.database().exec(
        QStringLiteral(
            "UPDATE users SET display_name = ?, avatar_url = ?, gender = ?, country = ?, "
            "bio = ?, locale = ?, translation_auto = ?, translation_target_language = ?, "
            "translation_show_original = ?, updated_at = ? WHERE id = ?"),
        {updated.displayName, updated.avatarUrl, updated.gender, updated.country, updated.bio,
         updated.locale, updated.translationAuto, updated.translationTargetLanguage,
         updated.translationShowOriginal, updated.updatedAt, updated.id});
    Q_EMIT profileChanged(updated.id);
    return updated;
}

// Expects a finished hash, as no hashing happens here. Neither signal is emitted, so listeners do
// not learn of the change.
void UserStore::setPasswordHash(const QString& userId, const QString& passwordHash)
{
    m_context.database().exec(
        QStringLiteral("UPDATE users SET password_hash = ?, updated_at = ? WHERE id = ?"),
        {passwordHash, toIsoTime(m_context.clock().now()), userId});
}

} // namespace localserver
