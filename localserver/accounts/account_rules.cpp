/*
 * Checks and normalizes account input with static functions that keep no state except the compiled
 * patterns, which are built on first use and shared by later calls.
 */
#include "localserver/accounts/account_rules.h"

#include <QRegularExpression>

namespace localserver {

bool AccountRules::isE164Phone(const QString& phone)
{
    static const QRegularExpression pattern(QStringLiteral("^\\+[0-9]{7,15}$"));
    return pattern.match(phone).hasMatch();
}

std::optional<QString> AccountRules::passwordProblem(const QString& password,
                                                     const QString& confirmation)
{
    // The first broken rule gives the message, so a short password with a wrong confirmation is
    // reported as short. Both patterns are ASCII only: six Cyrillic letters followed by "123" make
    // 9 units, pass both length checks and still fail for want of a letter.
    static const QRegularExpression letter(QStringLiteral("[A-Za-z]"));
    static const QRegularExpression digit(QStringLiteral("[0-9]"));
    if (password.isEmpty())
        return QStringLiteral("password is required");
    if (password.size() < 8)
        return QStringLiteral("password is shorter than 8 characters");
    if (password.size() > 20)
        return QStringLiteral("password is longer than 20 characters");
    if (!letter.match(password).hasMatch() || !digit.match(password).hasMatch())
        return QStringLiteral("password needs a letter and a digit");
    if (confirmation != password)
        return QStringLiteral("password confirmation does not match");
    return std::nullopt;
}

bool AccountRules::hasCodeLength(const QString& code)
{
    return code.size() == 6;
}

QString AccountRules::normalizeLanguage(const QString& tag)
{
    // Case and outer spaces go first, so " RU-ru " becomes "ru-ru" and gives "ru"; an empty tag
    // ends at "en".
    const QString code = tag.trimmed().toLower();
    if (code.startsWith(QLatin1String("zh")))
        return QStringLiteral("zh");
    if (code.startsWith(QLatin1String("ru")))
        return QStringLiteral("ru");
    return QStringLiteral("en");
}

} // namespace localserver
