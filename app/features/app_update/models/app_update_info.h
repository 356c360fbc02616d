#pragma once

#include "features/app_update/models/app_release.h"

#include <QJsonObject>

#include <optional>

// What the backend answered to an update check.
struct AppUpdateInfo {
    bool hasUpdate = false;
    bool force = false;
    std::optional<AppRelease> release;

    static AppUpdateInfo noUpdate() { return {}; }

    // `has_update` counts only when exactly true and `release` is an object; `force` only with
    // an update and when exactly true. A release member of the wrong type throws
    // JsonDecodeError.
    static AppUpdateInfo fromJson(const QJsonObject& data);

    bool operator==(const AppUpdateInfo&) const = default;
};
