#pragma once

#include "core/logger/log_record.h"

#include <QStringList>

// Prints a record as a box of lines: the error, the stack frames, the time, then the message.
class PrettyLogPrinter final {
public:
    struct Settings {
        int lineLength = 100;
        int methodCount = 2;
        int errorMethodCount = 8;
        bool colors = true;
        bool emojis = true;
        bool printTime = true;
    };

    PrettyLogPrinter() = default;
    explicit PrettyLogPrinter(Settings settings);

    const Settings& settings() const { return m_settings; }

    QStringList format(const LogRecord& record) const;

private:
    Settings m_settings;
};
