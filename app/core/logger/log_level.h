#pragma once

// Severity of a log record, from the least to the most severe.
enum class LogLevel { trace, debug, info, warning, error, fatal };
