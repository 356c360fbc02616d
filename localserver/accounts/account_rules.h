#pragma once

#include <QString>

#include <optional>

namespace localserver {

// The input rules the desktop client checks before it sends, checked again here: the server takes
// nothing on trust. Each check answers the problem as a message, or nothing when the input passes.
class AccountRules {
public:
    // "+" and 7 to 15 digits, nothing else.
    static bool isE164Phone(const QString& phone);
    // 8 to 20 UTF-16 units with at least one ASCII letter and one digit, equal to its confirmation.
    static std::optional<QString> passwordProblem(const QString& password,
                                                  const QString& confirmation);
    // Exactly 6 characters (the client checks only the length; the code itself is checked later).
    static bool hasCodeLength(const QString& code);
    // "zh", "ru" or "en" from any language tag ("zh-Hans-CN" gives "zh"; unknown gives "en").
    static QString normalizeLanguage(const QString& tag);
};

} // namespace localserver
