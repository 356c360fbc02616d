#pragma once

#include <QString>

class AppLocalizations;

// The phone field's message for the typed value: "Please enter phone number" when it is empty or
// blank, "Please enter a valid phone number" when it is no local number of the country code, and
// an empty text when it is fine.
QString validatePhoneField(const AppLocalizations& texts, const QString& countryCode,
                           const QString& value);
