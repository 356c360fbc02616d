/*
 * Both default factories throw instead of building a store, so a forgotten binding shows at the
 * first read, with a message naming the provider that needs one.
 */
#include "core/storage/platform_store_providers.h"

#include <stdexcept>

// The return type is spelled out because a lambda that only throws would otherwise deduce void.
const Provider<PreferenceStore> preferenceStoreProvider(
    QStringLiteral("preferenceStore"), [](Ref&) -> std::unique_ptr<PreferenceStore> {
        throw std::logic_error("No preference store: the host binds its PreferenceStore bridge "
                               "to preferenceStoreProvider");
    });

const Provider<SecureStore>
    secureStoreProvider(QStringLiteral("secureStore"), [](Ref&) -> std::unique_ptr<SecureStore> {
        throw std::logic_error("No secure store: the host binds its SecureStore bridge to "
                               "secureStoreProvider");
    });
