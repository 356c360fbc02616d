#pragma once

#include <QString>

class AppLocalizations;

namespace phone_countries {

// The label of an offered country code in the language of `texts`; an unknown code is itself.
QString labelOf(const QString& countryCode, const AppLocalizations& texts);

} // namespace phone_countries
