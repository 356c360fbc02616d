#pragma once

#include "core/logger/log_error.h"
#include "core/logger/log_level.h"
#include "core/logger/log_stack_trace.h"
#include "core/logger/log_writer.h"

#include <QString>

#include <optional>

// The one log of the program. Only warnings and errors are written, boxed, with the time and
// the first stack frames (2, or 8 when an error object is given). Log calls never throw.
class AppLogger final {
public:
    AppLogger() = delete;

    // Creates the shared writer; the first step of the start-up. A second call is a programming
    // error and throws std::logic_error. Records logged before it go to the console.
    static void init(LogOutput output = consoleLogOutput());

    // Whether a record of `level` would be written; lets callers skip building costly messages.
    static bool isEnabled(LogLevel level);

    static void d(const QString& message, const LogError& error = {},
                  const std::optional<LogStackTrace>& stackTrace = std::nullopt) noexcept;
    static void i(const QString& message) noexcept;
    static void w(const QString& message, const LogError& error = {},
                  const std::optional<LogStackTrace>& stackTrace = std::nullopt) noexcept;
    static void e(const QString& message, const LogError& error = {},
                  const std::optional<LogStackTrace>& stackTrace = std::nullopt) noexcept;

private:
    static void log(LogLevel level, const QString& message, const LogError& error,
                    const std::optional<LogStackTrace>& stackTrace) noexcept;
};
