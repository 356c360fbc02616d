#pragma once

#include "features/im/models/im_connection_status.h"
#include "features/im/models/im_user_sig.h"

#include <QMetaType>
#include <QObject>
#include <QString>

#include <optional>

// The published state of the IM connection. Only four shapes exist: disconnected and connecting
// with nothing else, connected with the sign-in record of the live connection, failed with the
// message key of the failure.
class ImConnectionState {
    Q_GADGET
    Q_PROPERTY(ImConnectionStatus status READ status)
    Q_PROPERTY(QString userId READ userId)
    Q_PROPERTY(QString errorKey READ errorKeyOrEmpty)

public:
    ImConnectionState() = default;

    static ImConnectionState disconnected() { return ImConnectionState(); }
    static ImConnectionState connecting();
    static ImConnectionState connected(ImUserSig userSig);
    static ImConnectionState failed(QString errorKey);

    ImConnectionStatus status() const { return m_status; }
    const std::optional<ImUserSig>& userSig() const { return m_userSig; }
    const std::optional<QString>& errorKey() const { return m_errorKey; }

    // The own IM user id while connected, else empty.
    QString userId() const { return m_userSig ? m_userSig->userId : QString(); }
    QString errorKeyOrEmpty() const { return m_errorKey.value_or(QString()); }

    bool operator==(const ImConnectionState& other) const = default;

private:
    ImConnectionStatus m_status = ImConnectionStatus::disconnected;
    std::optional<ImUserSig> m_userSig;
    std::optional<QString> m_errorKey;
};

Q_DECLARE_METATYPE(ImConnectionState)
