/*
 * Turns a log call into printed lines: the filter decides first, then a record is filled, the
 * printer formats it and the output receives it line by line. Exceptions from the output pass
 * through to the caller.
 */
#include "core/logger/log_writer.h"

#include "core/logger/log_record.h"

#include <chrono>
#include <cstdio>

namespace {

// Taken when the library is loaded: the records show the time elapsed since then.
const auto programStart = std::chrono::steady_clock::now();

} // namespace

LogOutput consoleLogOutput()
{
    return [](const QString& line) {
        const QByteArray bytes = line.toUtf8();
        std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
    };
}

LogWriter::LogWriter(AppLogFilter filter, PrettyLogPrinter printer, LogOutput output)
    : m_filter(filter)
    , m_printer(printer)
    , m_output(std::move(output))
{}

void LogWriter::write(LogLevel level, const QString& message, const LogError& error,
                      const std::optional<LogStackTrace>& stackTrace)
{
    // Comes first so that a dropped record costs neither a stack capture nor formatting.
    if (!m_filter.shouldLog(level)) {
        return;
    }
    LogRecord record;
    record.level = level;
    record.message = message;
    record.error = error;
    // A stack captured here begins inside the logger; LogStackTrace::describe skips those frames
    // when the record is printed.
    record.stackTrace = stackTrace ? stackTrace : LogStackTrace::current();
    record.time = QDateTime::currentDateTime();
    // The steady clock keeps the elapsed time from jumping when the system time is set.
    record.sinceStart = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::steady_clock::now() - programStart);
    for (const QString& line : m_printer.format(record)) {
        m_output(line);
    }
}
