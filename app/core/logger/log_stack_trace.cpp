#include "core/logger/log_stack_trace.h"

#include <QFileInfo>

#include <cstdlib>
#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <memory>

namespace {

constexpr int kMaxCapturedFrames = 64;
// How far past a logger frame another one is looked for.
constexpr qsizetype kLoggerFramesSearched = 4;

QString demangle(const char* symbol)
{
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> demangled(
        abi::__cxa_demangle(symbol, nullptr, nullptr, &status), &std::free);
    return status == 0 && demangled ? QString::fromUtf8(demangled.get())
                                    : QString::fromUtf8(symbol);
}

QString describeFrame(void* address)
{
    Dl_info info{};
    if (dladdr(address, &info) == 0) {
        return QStringLiteral("0x%1").arg(reinterpret_cast<quintptr>(address), 0, 16);
    }
    const QString library =
        info.dli_fname ? QFileInfo(QString::fromLocal8Bit(info.dli_fname)).fileName() : QString();
    const auto offset =
        reinterpret_cast<quintptr>(address) - reinterpret_cast<quintptr>(info.dli_fbase);
    const QString location = QStringLiteral("%1+0x%2").arg(library).arg(offset, 0, 16);
    if (!info.dli_sname) {
        return QStringLiteral("?? (%1)").arg(location);
    }
    return QStringLiteral("%1 (%2)").arg(demangle(info.dli_sname), location);
}

// Frames that belong to the logger's own call path, not to the code that logged.
bool isLoggerFrame(const QString& frame)
{
    return frame.startsWith(QLatin1String("AppLogger::")) ||
           frame.startsWith(QLatin1String("LogStackTrace::")) ||
           frame.startsWith(QLatin1String("LogWriter::"));
}

} // namespace

LogStackTrace LogStackTrace::current()
{
    LogStackTrace trace;
    trace.m_addresses.resize(kMaxCapturedFrames);
    const int count = backtrace(trace.m_addresses.data(), kMaxCapturedFrames);
    trace.m_addresses.resize(count > 0 ? static_cast<size_t>(count) : 0);
    return trace;
}

QStringList LogStackTrace::describe(int maxFrames) const
{
    // The stack starts in the logger (and, in instrumented builds, in the tools that wrap
    // backtrace()); the record shows the frames after the logger's last one.
    QStringList described;
    qsizetype callerIndex = 0;
    for (qsizetype i = 0; i < qsizetype(m_addresses.size()); ++i) {
        described.append(describeFrame(m_addresses[size_t(i)]));
        if (isLoggerFrame(described.last())) {
            callerIndex = i + 1;
        } else if (i >= callerIndex + kLoggerFramesSearched) {
            break;
        }
    }
    QStringList frames;
    for (qsizetype i = callerIndex; i < qsizetype(m_addresses.size()) && frames.size() < maxFrames;
         ++i) {
        frames.append(i < described.size() ? described.at(i)
                                           : describeFrame(m_addresses[size_t(i)]));
    }
    return frames;
}
