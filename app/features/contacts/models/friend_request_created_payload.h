#pragma once

#include <QString>

// The backend's signal that a friend request was created for the signed-in user. Only logged:
// the signal itself is what makes the requests reload.
struct FriendRequestCreatedPayload {
    // Empty when the signal names none.
    QString requestId;
    QString requesterPublicId;

    bool operator==(const FriendRequestCreatedPayload& other) const = default;
};
