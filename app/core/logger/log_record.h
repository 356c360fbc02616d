/*
 * Carries what LogWriter::write has gathered to PrettyLogPrinter::format; `time` is wall-clock
 * time, while `sinceStart` comes from a steady clock that clock changes don't affect.
 */
#pragma once

#include "core/logger/log_error.h"
#include "core/logger/log_level.h"
#include "core/logger/log_stack_trace.h"

#include <QDateTime>
#include <QString>

#include <chrono>
#include <optional>

// One record as the printer receives it.
struct LogRecord {
    LogLevel level = LogLevel::debug;
    QString message;
    LogError error;
    std::optional<LogStackTrace> stackTrace;
    QDateTime time;
    std::chrono::microseconds sinceStart{0};
};
