#pragma once

#include <QString>

#include <optional>

namespace im {

struct UserProfile {
    QString userID;
    QString nickName;
    QString faceUrl;

    friend bool operator==(const UserProfile&, const UserProfile&) = default;
};

// A friend of the viewer with the viewer's remark for them.
struct FriendRecord {
    QString userID;
    QString friendRemark;
    UserProfile userProfile;

    friend bool operator==(const FriendRecord&, const FriendRecord&) = default;
};

struct FriendInfoResult {
    QString userID;
    // 0 when a friend, 1 when not.
    int resultCode = 0;
    FriendRecord friendInfo;

    friend bool operator==(const FriendInfoResult&, const FriendInfoResult&) = default;
};

struct C2cReceiveOption {
    QString userID;
    int option = 0;

    friend bool operator==(const C2cReceiveOption&, const C2cReceiveOption&) = default;
};

// One-to-one receipts fill userID and isPeerRead; group receipts fill groupID and the counts.
struct ReadReceipt {
    QString msgID;
    QString userID;
    QString groupID;
    bool isPeerRead = false;
    qint64 readCount = 0;
    qint64 unreadCount = 0;
    qint64 timestamp = 0;

    friend bool operator==(const ReadReceipt&, const ReadReceipt&) = default;
};

// An absent field is left unchanged; an empty text clears it.
struct SelfProfileUpdate {
    std::optional<QString> nickName;
    std::optional<QString> faceUrl;
};

} // namespace im
