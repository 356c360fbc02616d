#pragma once

#include "core/l10n/system_locale.h"
#include "core/state/provider.h"

#include <QLocale>

class PreferenceStore;

// The interface language the user chose ("app_locale"), or the system's while there is none.
class LocaleStorage final {
public:
    explicit LocaleStorage(PreferenceStore& preferences,
                           SystemLocaleSource systemLocale = system_locale::current);

    // The stored language (English when it is not supported); without one, the system's
    // language when supported, else English. The store is not written.
    QLocale read() const;

    // Stores the language code of `locale`. Throws PreferenceStoreError when it cannot.
    void save(const QLocale& locale);

private:
    PreferenceStore& m_preferences;
    SystemLocaleSource m_systemLocale;
};

extern const Provider<LocaleStorage> localeStorageProvider;
