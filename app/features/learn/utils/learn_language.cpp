/*
 * Reads the interface language from the locale provider and reports its changes.
 */
#include "features/learn/utils/learn_language.h"

#include "core/l10n/app_locales.h"
#include "core/l10n/locale_notifier.h"
#include "core/state/provider_container.h"

namespace learn_language {

QString current(Ref& ref)
{
    return AppLocales::languageCode(ref.read(localeProvider).state());
}

void onChange(Ref& ref, std::function<void()> onChange)
{
    ref.listen(localeProvider,
               [onChange = std::move(onChange)](const QLocale& previous, const QLocale& next) {
                   // A notification that carries an equal locale is dropped, so that it does not
                   // start a needless reload in the notifiers.
                   if (previous != next) {
                       onChange();
                   }
               });
}

} // namespace learn_language
