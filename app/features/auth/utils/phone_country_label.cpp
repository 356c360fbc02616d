/*
 * Looks the code up by exact match among the offered countries; an unlisted one such as "+44" is
 * shown as it is.
 */
#include "features/auth/utils/phone_country_label.h"

#include "core/l10n/app_localizations.h"
#include "features/auth/utils/phone_countries.h"

namespace phone_countries {

QString labelOf(const QString& countryCode, const AppLocalizations& texts)
{
    for (const PhoneCountry& country : all()) {
        if (country.code == countryCode) {
            return texts.text(country.labelKey);
        }
    }
    return countryCode;
}

} // namespace phone_countries
