/*
 * Stores each user's recent searches as one JSON array string in the preference store. Nothing is
 * cached: add reads the whole list, changes it and writes it back through saveAll. Elements that
 * readAll had to skip are therefore gone from the store after the next successful add.
 */
#include "features/user_search/data/recent_search_storage.h"

#include "core/logger/app_logger.h"
#include "core/network/json_decode_error.h"
#include "core/platform/preference_store.h"
#include "core/state/provider_container.h"
#include "core/storage/platform_store_providers.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>

const Provider<RecentSearchStorage>
    recentSearchStorageProvider(QStringLiteral("recentSearchStorage"), [](Ref& ref) {
        return std::make_unique<RecentSearchStorage>(ref.watch(preferenceStoreProvider));
    });

// The store is held by reference and must outlive this object.
RecentSearchStorage::RecentSearchStorage(PreferenceStore& store)
    : m_store(store)
{}

QString RecentSearchStorage::keyFor(const QString& userId)
{
    return QStringLiteral("recent_user_searches_") + userId;
}

QList<SearchedUser> RecentSearchStorage::readAll(const QString& userId) const
{
    const QString text = m_store.getString(keyFor(userId)).value_or(QString());
    // A missing entry is normal for a new user, so it gives an empty list without the warning
    // below.
    if (text.isEmpty()) {
        return {};
    }
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    if (!document.isArray()) {
        AppLogger::w(QStringLiteral("Recent searches are unreadable; starting an empty list"));
        return {};
    }
    const QJsonArray entries = document.array();
    QList<SearchedUser> users;
    for (qsizetype index = 0; index < entries.size(); ++index) {
        // The try sits inside the loop so that a bad element costs only itself; a non-object
        // throws the same type to share the handler.
        try {
            if (!entries.at(index).isObject()) {
                throw JsonDecodeError("the entry is not an object");
            }
            users.append(SearchedUser::fromJson(entries.at(index).toObject()));
        } catch (const JsonDecodeError& error) {
            AppLogger::w(
                QStringLiteral("Skipped an unreadable recent search at position %1").arg(index),
                error);
        }
    }
    return users;
}

QList<SearchedUser> RecentSearchStorage::add(const QString& userId, const SearchedUser& user)
{
    QList<SearchedUser> users = readAll(userId);
    users.removeIf([&user](const SearchedUser& kept) {
        // Without the empty check, all users without a phone would count as the same person and
        // push each other out.
        return kept.id == user.id || (!user.phone.isEmpty() && kept.phone == user.phone);
    });
    SearchedUser found = user;
    found.searchedAt = QDateTime::currentDateTime();
    users.prepend(found);
    // With 20 kept and a new user in front, the list has 21 and the oldest is cut. The min keeps a
    // shorter list from being padded with default users.
    users.resize(std::min(users.size(), kMaxEntries));
    saveAll(userId, users);
    return users;
}

void RecentSearchStorage::saveAll(const QString& userId, const QList<SearchedUser>& users)
{
    QJsonArray entries;
    for (const SearchedUser& user : users) {
        entries.append(user.toJson());
    }
    m_store.setString(keyFor(userId),
                      QString::fromUtf8(QJsonDocument(entries).toJson(QJsonDocument::Compact)));
}

void RecentSearchStorage::clear(const QString& userId)
{
    m_store.remove(keyFor(userId));
}
