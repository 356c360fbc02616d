#pragma once

#include "core/config/app_config.h"
#include "core/logger/log_writer.h"

#include <QCoroTask>

class ProviderContainer;

// Where the start-up sequence writes its log and reads its configuration; the defaults are the
// program's own.
struct BootstrapOptions {
    LogOutput logOutput = consoleLogOutput();
    AppConfigSources configSources;
};

// The start-up sequence, finished before the first frame: the log, the configuration, the
// install channel, the backend environment and the interface language. Each step handles and
// logs its own failures; none stops the start-up. Runs once per process.
QCoro::Task<void> bootstrap(ProviderContainer& container, BootstrapOptions options);

// The same with the program's own log and configuration.
QCoro::Task<void> bootstrap(ProviderContainer& container);
