#pragma once

#include <QString>

#include <optional>

// A friend's name, avatar or remark as the IM service reported them changed. The nickname and
// face URL are absent when the friend record came without a profile.
struct FriendProfileChange {
    QString userId;
    std::optional<QString> nickName;
    std::optional<QString> faceUrl;
    QString remark;

    bool operator==(const FriendProfileChange& other) const = default;
};
