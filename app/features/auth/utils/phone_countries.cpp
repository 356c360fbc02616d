/*
 * Turns typed phone input into digits, then either joins them to a country code or judges their
 * count and first digit. Validation and building each strip the input themselves, so their rules
 * for a leading 0 must stay the same; otherwise a number could pass the check and be built
 * differently.
 */
#include "features/auth/utils/phone_countries.h"

#include "core/l10n/system_locale.h"

namespace phone_countries {

namespace {

// Keeps ASCII digits only, so "(012) 34-5" becomes "012345"; a typed plus sign is lost but the
// digits after it stay.
QString digitsOf(const QString& input)
{
    QString digits;
    for (const QChar character : input) {
        if (character >= u'0' && character <= u'9') {
            digits.append(character);
        }
    }
    return digits;
}

} // namespace

const QList<PhoneCountry>& all()
{
    static const QList<PhoneCountry> countries{
        {QStringLiteral("+86"), QStringLiteral("authCountryChina")},
        {QStringLiteral("+7"), QStringLiteral("authCountryRussia")},
        {QStringLiteral("+1"), QStringLiteral("authCountryUsCanada")},
    };
    return countries;
}

QString defaultCountryCode(const QString& localeName)
{
    // Upper case makes the match case-insensitive: "ru" and "en_RU" both give "+7", "en_US" gives
    // "+86".
    const QString name = localeName.toUpper();
    return name.contains(QLatin1String("_RU")) || name.startsWith(QLatin1String("RU"))
               ? QStringLiteral("+7")
               : QStringLiteral("+86");
}

QString defaultCountryCode()
{
    return defaultCountryCode(system_locale::current().name());
}

QString buildE164(const QString& countryCode, const QString& input)
{
    QString digits = digitsOf(input);
    if (digits.isEmpty()) {
        return countryCode;
    }
    // One 0 goes at most: "+86" with "0138" gives "+86138", with "00138" gives "+860138".
    if (countryCode == QLatin1String("+86") && digits.startsWith(u'0')) {
        digits.remove(0, 1);
    } else if (countryCode == QLatin1String("+7") && digits.size() == 11 &&
               digits.startsWith(u'0')) {
        digits.remove(0, 1);
    }
    return countryCode + digits;
}

bool isValidLocalNumber(const QString& countryCode, const QString& input)
{
    QString digits = digitsOf(input);
    if (digits.isEmpty()) {
        return false;
    }
    if (countryCode == QLatin1String("+86")) {
        if (digits.startsWith(u'0')) {
            digits.remove(0, 1);
        }
        // Counted after the drop, so 12 typed digits pass when they begin with "01".
        return digits.size() == 11 && digits.startsWith(u'1');
    }
    if (countryCode == QLatin1String("+7")) {
        if (digits.size() == 11 && digits.startsWith(u'0')) {
            digits.remove(0, 1);
        }
        return digits.size() == 10;
    }
    return digits.size() >= 6 && digits.size() <= 15;
}

} // namespace phone_countries
