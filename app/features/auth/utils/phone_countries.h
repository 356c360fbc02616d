#pragma once

#include "features/auth/models/phone_country.h"

#include <QList>
#include <QString>

// The phone-number rules of the sign-in, registration and reset pages: the offered country codes
// and how typed input becomes an E.164 number.
namespace phone_countries {

// "+86", "+7", "+1", in this order.
const QList<PhoneCountry>& all();

// "+7" when the locale name, in upper case, contains "_RU" or begins with "RU"; else "+86".
QString defaultCountryCode(const QString& localeName);
// The same for the system's locale.
QString defaultCountryCode();

// The country code followed by the input's digits; "+86" drops one leading 0, "+7" drops the 0
// of exactly 11 digits that begin with it. Input without digits gives the code alone.
QString buildE164(const QString& countryCode, const QString& input);

// Whether the input's digits make a local number of the country: "+86" 1 and ten more digits
// (after one leading 0 is dropped), "+7" ten digits (after the 0 of 11 digits), other codes 6 to
// 15 digits.
bool isValidLocalNumber(const QString& countryCode, const QString& input);

} // namespace phone_countries
