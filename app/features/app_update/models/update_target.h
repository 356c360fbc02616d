#pragma once

#include <QString>

#include <optional>

enum class UpdateChannel { store, sideload };

// The channel's name as the backend knows it: "store" or "sideload".
QString updateChannelName(UpdateChannel channel);

// What releases are asked for: the platform and the channel.
struct UpdateTarget {
    QString platform;
    UpdateChannel channel = UpdateChannel::store;

    // From the installer store; this program is always the "macos" build of the store channel.
    static std::optional<UpdateTarget> resolve(const std::optional<QString>& installerStore);

    bool operator==(const UpdateTarget&) const = default;
};
