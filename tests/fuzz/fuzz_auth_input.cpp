// Typed phone numbers, passwords and scanned codes through the sign-in rules. The first byte
// picks the country code (one of the offered ones, or the input's first line), the rest is what
// was typed or scanned. A local number the rules accept for China or Russia must make a valid
// E.164 number; a ticket put into a sign-in link must come out of it unchanged.
#include "features/auth/utils/auth_input_rules.h"
#include "features/auth/utils/phone_countries.h"
#include "features/auth/utils/qr_login_link.h"
#include "features/auth/utils/qr_login_link_reader.h"

#include <QString>
#include <QUrl>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

// Tickets are valid UTF-16 text without noncharacters: lone surrogates cannot pass through UTF-8
// percent-encoding, and Qt's URL decoding turns noncharacters (U+FFFF, U+FDD0, ...) into
// replacement characters.
bool linkSafe(const QString& text)
{
    if (QString::fromUtf8(text.toUtf8()) != text) {
        return false;
    }
    const QList<uint> codePoints = text.toUcs4();
    return std::none_of(codePoints.begin(), codePoints.end(),
                        [](uint codePoint) { return QChar::isNonCharacter(codePoint); });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) {
        return 0;
    }
    const QString input =
        QString::fromUtf8(reinterpret_cast<const char*>(data) + 1, qsizetype(size) - 1);
    const auto& countries = phone_countries::all();
    const qsizetype pick = data[0] % (countries.size() + 1);
    const QString countryCode =
        pick < countries.size() ? countries.at(pick).code : input.section(u'\n', 0, 0);

    const QString e164 = phone_countries::buildE164(countryCode, input);
    const bool localValid = phone_countries::isValidLocalNumber(countryCode, input);
    // "+1" allows 15 local digits, one more than E.164 leaves it; the account call refuses those.
    const bool e164Bound =
        countryCode == QLatin1String("+86") || countryCode == QLatin1String("+7");
    if (localValid && e164Bound && !auth_input_rules::isValidE164Phone(e164)) {
        std::abort();
    }
    if (!e164.startsWith(countryCode)) {
        std::abort();
    }
    phone_countries::defaultCountryCode(input);
    auth_input_rules::passwordRuleViolation(input, input.left(input.size() / 2));
    auth_input_rules::isValidVerificationCode(input);

    const QUrl webBase(QStringLiteral("https://app.kestrivo.example"));
    qr_login_link_reader::ticketOf(input, webBase.host());
    if (!input.isEmpty() && linkSafe(input)) {
        const auto ticket = qr_login_link_reader::ticketOf(
            qr_login_link::build(webBase, input).toString(), webBase.host());
        if (ticket != input) {
            std::abort();
        }
    }
    return 0;
}
