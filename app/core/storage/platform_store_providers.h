#pragma once

#include "core/platform/preference_store.h"
#include "core/platform/secure_store.h"
#include "core/state/provider.h"

// The platform's stores. The host binds its bridges to these handles and tests bind their own;
// reading one that nobody bound throws std::logic_error.
extern const Provider<PreferenceStore> preferenceStoreProvider;
extern const Provider<SecureStore> secureStoreProvider;
