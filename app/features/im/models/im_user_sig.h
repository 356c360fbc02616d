#pragma once

#include <QJsonObject>
#include <QMetaType>
#include <QObject>
#include <QString>

#include <optional>

// The IM sign-in record the backend issues for the signed-in user: the IM application id, the
// user's IM id and the user signature, a secret that is never logged in clear.
class ImUserSig {
    Q_GADGET
    Q_PROPERTY(qint64 sdkAppId MEMBER sdkAppId)
    Q_PROPERTY(QString userId MEMBER userId)

public:
    qint64 sdkAppId = 0;
    QString userId;
    QString userSig;
    std::optional<qint64> expiresIn;
    std::optional<QString> expiresAt;

    // "sdk_app_id" (an integer of at least 1), "user_id" and "user_sig" (texts) are required;
    // "expires_in" (integer) and "expires_at" (text) may be absent or null. Anything else
    // throws JsonDecodeError.
    static ImUserSig fromJson(const QJsonObject& data);

    bool operator==(const ImUserSig& other) const = default;
};

Q_DECLARE_METATYPE(ImUserSig)
