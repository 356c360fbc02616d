#pragma once

#include "features/app_update/models/app_update_info.h"
#include "features/app_update/models/update_target.h"

// An update check's answer and the target it was asked for.
struct AppUpdateCheck {
    AppUpdateInfo info;
    UpdateTarget target;

    bool operator==(const AppUpdateCheck&) const = default;
};
