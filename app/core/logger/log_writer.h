#pragma once

#include "core/logger/app_log_filter.h"
#include "core/logger/log_error.h"
#include "core/logger/log_level.h"
#include "core/logger/log_stack_trace.h"
#include "core/logger/pretty_log_printer.h"

#include <functional>
#include <optional>

// Where printed lines go, one line per call.
using LogOutput = std::function<void(const QString& line)>;

// Standard output, flushed after every line.
LogOutput consoleLogOutput();

// The shared log writer: a level filter, the boxed printer and an output.
class LogWriter final {
public:
    LogWriter(AppLogFilter filter, PrettyLogPrinter printer, LogOutput output);

    bool isEnabled(LogLevel level) const { return m_filter.shouldLog(level); }

    // Writes the record when the filter lets it through. Without a stack trace, the caller's
    // stack is taken.
    void write(LogLevel level, const QString& message, const LogError& error,
               const std::optional<LogStackTrace>& stackTrace);

private:
    AppLogFilter m_filter;
    PrettyLogPrinter m_printer;
    LogOutput m_output;
};
