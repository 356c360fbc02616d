/*
 * Gives the whole program one LogWriter behind static calls. The level methods all end in log,
 * which fetches the writer and swallows whatever goes wrong. The writer lives in a function-local
 * static, so logging works even before init, through a console writer made on first use. init then
 * puts the real output in its place.
 */
#include "core/logger/app_logger.h"

#include <memory>
#include <stdexcept>

namespace {

std::unique_ptr<LogWriter>& sharedWriter()
{
    static std::unique_ptr<LogWriter> writer;
    return writer;
}

// Kept apart from the writer pointer: a record logged before init already fills that pointer, so
// it cannot tell whether init has run.
bool& initialised()
{
    static bool done = false;
    return done;
}

LogWriter& writer()
{
    auto& shared = sharedWriter();
    if (!shared) {
        shared =
            std::make_unique<LogWriter>(AppLogFilter(), PrettyLogPrinter(), consoleLogOutput());
    }
    return *shared;
}

} // namespace

void AppLogger::init(LogOutput output)
{
    if (initialised()) {
        throw std::logic_error("AppLogger::init called twice");
    }
    initialised() = true;
    // Destroys a console writer made earlier by writer(), so no other thread may be logging at
    // this moment.
    sharedWriter() =
        std::make_unique<LogWriter>(AppLogFilter(), PrettyLogPrinter(), std::move(output));
}

bool AppLogger::isEnabled(LogLevel level)
{
    return writer().isEnabled(level);
}

void AppLogger::d(const QString& message, const LogError& error,
                  const std::optional<LogStackTrace>& stackTrace) noexcept
{
    log(LogLevel::debug, message, error, stackTrace);
}

void AppLogger::i(const QString& message) noexcept
{
    log(LogLevel::info, message, {}, std::nullopt);
}

void AppLogger::w(const QString& message, const LogError& error,
                  const std::optional<LogStackTrace>& stackTrace) noexcept
{
    log(LogLevel::warning, message, error, stackTrace);
}

void AppLogger::e(const QString& message, const LogError& error,
                  const std::optional<LogStackTrace>& stackTrace) noexcept
{
    log(LogLevel::error, message, error, stackTrace);
}

void AppLogger::log(LogLevel level, const QString& message, const LogError& error,
                    const std::optional<LogStackTrace>& stackTrace) noexcept
{
    try {
        // Fetching the writer is inside the try as well, since the first call may have to create
        // it.
        writer().write(level, message, error, stackTrace);
    } catch (...) {
        // A log call must never fail its caller; a record that cannot be written is lost.
    }
}
