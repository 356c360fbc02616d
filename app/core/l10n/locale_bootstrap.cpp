/*
 * Keeps one locale for the whole process: load overwrites it from storage and initial copies it
 * out, so load has to come before the first reader.
 */
#include "core/l10n/locale_bootstrap.h"

#include "core/l10n/app_locales.h"
#include "core/l10n/locale_storage.h"

namespace {

QLocale& initialLocale()
{
    static QLocale locale = AppLocales::english();
    return locale;
}

} // namespace

QLocale LocaleBootstrap::initial()
{
    return initialLocale();
}

void LocaleBootstrap::load(const LocaleStorage& storage)
{
    initialLocale() = storage.read();
}
