#pragma once

#include "core/logger/log_level.h"

// Lets a record through when it is a warning or worse; debug and info stay out of the console.
class AppLogFilter final {
public:
    bool shouldLog(LogLevel level) const { return level >= LogLevel::warning; }
};
