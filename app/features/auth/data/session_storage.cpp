/*
 * Keeps one user in the preference store, writing it through AuthUser::toJson and reading it back
 * through AuthUser::fromJson. The two must agree on their keys, or a user saved earlier no longer
 * reads back whole. No copy is held in memory, so each read parses the stored text again.
 */
#include "features/auth/data/session_storage.h"

#include "core/constants/storage_keys.h"
#include "core/logger/app_logger.h"
#include "core/network/json_decode_error.h"
#include "core/network/json_text.h"
#include "core/platform/preference_store.h"
#include "core/state/provider_container.h"
#include "core/storage/platform_store_providers.h"

const Provider<SessionStorage>
    sessionStorageProvider(QStringLiteral("sessionStorage"), [](Ref& ref) {
        return std::make_unique<SessionStorage>(ref.read(preferenceStoreProvider));
    });

SessionStorage::SessionStorage(PreferenceStore& preferences)
    : m_preferences(preferences)
{}

void SessionStorage::saveUser(const AuthUser& user)
{
    m_preferences.setString(storage_keys::authUser, json_text::serialize(user.toJson()));
    AppLogger::d(QStringLiteral("Auth user persisted"));
}

std::optional<AuthUser> SessionStorage::readUser() const
{
    // A missing entry and an empty text both mean that no user is stored, and neither is logged as
    // an error.
    const QString stored = m_preferences.getString(storage_keys::authUser).value_or(QString());
    if (stored.isEmpty()) {
        return std::nullopt;
    }
    // Text that is not JSON, JSON that is not an object (such as "[]") and an object without the
    // required "id" all end in the one handler below.
    try {
        const json_text::ParseResult parsed = json_text::parse(stored);
        if (!parsed.value) {
            throw JsonDecodeError(parsed.error.toStdString());
        }
        if (!parsed.value->isObject()) {
            throw JsonDecodeError("the stored user is not a JSON object");
        }
        return AuthUser::fromJson(parsed.value->toObject());
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Failed to read cached auth user"), error);
        return std::nullopt;
    }
}

void SessionStorage::clear()
{
    m_preferences.remove(storage_keys::authUser);
    AppLogger::d(QStringLiteral("Auth user cache cleared"));
}
