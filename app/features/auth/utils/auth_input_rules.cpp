/*
 * Stateless checks that answer from their arguments alone; the patterns are function-local
 * statics, compiled once on first use.
 */
#include "features/auth/utils/auth_input_rules.h"

#include <QRegularExpression>

namespace auth_input_rules {

namespace {

bool hasLetterAndDigit(const QString& password)
{
    static const QRegularExpression letter(QStringLiteral("[A-Za-z]"));
    static const QRegularExpression digit(QStringLiteral("[0-9]"));
    return password.contains(letter) && password.contains(digit);
}

} // namespace

bool isValidE164Phone(const QString& phone)
{
    // The anchored pattern must cover the whole text: "+1234567" passes, while "+123456" and "+123
    // 4567" fail.
    static const QRegularExpression e164(
        QRegularExpression::anchoredPattern(QStringLiteral("\\+[0-9]{7,15}")));
    return e164.match(phone).hasMatch();
}

std::optional<QString> passwordRuleViolation(const QString& password, const QString& confirmation)
{
    if (password.isEmpty()) {
        return QStringLiteral("errorPasswordRequired");
    }
    if (password.size() < 8) {
        return QStringLiteral("errorPasswordTooShort");
    }
    // Reached with at least 8 characters, so "abcdefgh" fails here for its missing digit, not for
    // its length.
    if (password.size() > 20 || !hasLetterAndDigit(password)) {
        return QStringLiteral("errorPasswordFormatInvalid");
    }
    // Compared last, so a mismatch is reported only for a password that meets the other rules.
    if (confirmation != password) {
        return QStringLiteral("errorPasswordMismatch");
    }
    return std::nullopt;
}

bool isValidVerificationCode(const QString& code)
{
    return code.size() == 6;
}

} // namespace auth_input_rules
