#pragma once

#include <QString>

#include <array>
#include <optional>

// The backend environments a developer can switch between, in this order.
enum class AppEnvironment { staging, prod };

namespace app_environment {

inline constexpr std::array all = {AppEnvironment::staging, AppEnvironment::prod};

// "staging" or "prod": the name of the environment's configuration file.
QString configName(AppEnvironment environment);

// The name a developer sees: "测试环境" or "生产环境".
QString label(AppEnvironment environment);

// Trimmed and lower-cased: "staging" and "prod", and also "dev" and "test" for staging;
// nullopt for anything else and for no name.
std::optional<AppEnvironment> fromConfigName(const std::optional<QString>& name);

} // namespace app_environment
