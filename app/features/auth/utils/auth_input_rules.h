#pragma once

#include <QString>

#include <optional>

// The checks of the account calls' input, made before anything is sent. Lengths are UTF-16 code
// units; "letter" is an ASCII letter, "digit" an ASCII digit.
namespace auth_input_rules {

// A plus sign and 7 to 15 digits, nothing else.
bool isValidE164Phone(const QString& phone);

// The first rule the password and its confirmation break, as a message key: empty
// "errorPasswordRequired", under 8 "errorPasswordTooShort", over 20 or without a letter or a
// digit "errorPasswordFormatInvalid", a different confirmation "errorPasswordMismatch".
std::optional<QString> passwordRuleViolation(const QString& password, const QString& confirmation);

// Exactly 6 characters; only the length counts.
bool isValidVerificationCode(const QString& code);

} // namespace auth_input_rules
