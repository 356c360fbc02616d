#pragma once

#include <QString>

#include <optional>

class AppLocalizations;

namespace sign_in_error_text {

// What the user reads about a failed sign-in: the message of its key, and for a refusal that
// named a wait, when to try again ("Too many sign-in attempts. Try again in 15 min"). `retryAtMs`
// and `nowMs` are milliseconds since the epoch.
QString of(const AppLocalizations& texts, const QString& key, std::optional<qint64> retryAtMs,
           qint64 nowMs);

} // namespace sign_in_error_text
