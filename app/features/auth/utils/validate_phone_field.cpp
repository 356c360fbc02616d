/*
 * Checks for a blank value before asking phone_countries, so an empty field gets its own message;
 * the value goes to that check untrimmed.
 */
#include "features/auth/utils/validate_phone_field.h"

#include "core/l10n/app_localizations.h"
#include "features/auth/utils/phone_countries.h"

QString validatePhoneField(const AppLocalizations& texts, const QString& countryCode,
                           const QString& value)
{
    if (value.trimmed().isEmpty()) {
        return texts.text(QStringLiteral("authPhoneEmpty"));
    }
    if (!phone_countries::isValidLocalNumber(countryCode, value)) {
        return texts.text(QStringLiteral("authPhoneInvalid"));
    }
    return QString();
}
