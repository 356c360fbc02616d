/*
 * Keeps the two session tokens as separate entries of the secure store and caches nothing, so each
 * read goes to the store. Saving and clearing handle the access token first and wait for it, so a
 * failure there leaves the refresh token untouched.
 */
#include "core/storage/token_storage.h"

#include "core/constants/storage_keys.h"
#include "core/logger/app_logger.h"
#include "core/platform/secure_store.h"
#include "core/state/provider_container.h"
#include "core/storage/platform_store_providers.h"

const Provider<TokenStorage> tokenStorageProvider(QStringLiteral("tokenStorage"), [](Ref& ref) {
    return std::make_unique<TokenStorage>(ref.read(secureStoreProvider));
});

TokenStorage::TokenStorage(SecureStore& store)
    : m_store(store)
{}

QCoro::Task<std::optional<QString>> TokenStorage::readAccessToken()
{
    co_return co_await m_store.read(storage_keys::accessToken);
}

QCoro::Task<std::optional<QString>> TokenStorage::readRefreshToken()
{
    co_return co_await m_store.read(storage_keys::refreshToken);
}

// The texts are taken by value so that the coroutine owns them while it is suspended; references
// to a caller's temporaries could dangle by the second write.
QCoro::Task<void> TokenStorage::saveTokens(QString accessToken, std::optional<QString> refreshToken)
{
    // Only the store, which outlives every session, is used after the first write.
    SecureStore& store = m_store;
    co_await store.write(storage_keys::accessToken, accessToken);
    if (refreshToken) {
        co_await store.write(storage_keys::refreshToken, *refreshToken);
    }
    AppLogger::d(QStringLiteral("Auth tokens persisted"));
}

QCoro::Task<void> TokenStorage::clear()
{
    // As in saveTokens, nothing after the first await goes through this object, which may be gone
    // by then.
    SecureStore& store = m_store;
    co_await store.remove(storage_keys::accessToken);
    co_await store.remove(storage_keys::refreshToken);
    AppLogger::d(QStringLiteral("Auth tokens cleared"));
}
