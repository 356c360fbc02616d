#pragma once

#include <QStringList>

#include <vector>

// The return addresses of a call stack, described only when a record is printed.
class LogStackTrace final {
public:
    LogStackTrace() = default;

    // The stack of the caller. Frames of the logger itself are left out when it is described.
    static LogStackTrace current();

    bool isEmpty() const { return m_addresses.empty(); }

    // Up to `maxFrames` frames, innermost first, as "function (library+0xoffset)".
    QStringList describe(int maxFrames) const;

private:
    std::vector<void*> m_addresses;
};
