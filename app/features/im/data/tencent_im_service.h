#pragma once

#include "core/state/provider.h"
#include "im/im_sdk.h"
#include "im/init_options.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

// The IM SDK as the connection uses it: initialisation with an application id (again only when
// the id changes), login, logout, the own profile and the SDK's connection events. Refused
// initialisations and logins throw TencentImException; logout and the profile only log.
class TencentImService final : public QObject {
    Q_OBJECT

public:
    TencentImService(im::ImSdk& sdk, im::InitOptions options);
    ~TencentImService() override;

    im::ImSdk& sdk() { return m_sdk; }
    bool isInitialized() const { return m_initialized; }

    QCoro::Task<void> ensureInitialized(qint64 sdkAppId);
    QCoro::Task<void> login(QString userId, QString userSig);
    QCoro::Task<void> logout();
    QCoro::Task<void> syncSelfProfile(std::optional<QString> nickName,
                                      std::optional<QString> faceUrl);

    // Looked up when the event arrives, so a callback set after initialisation takes effect.
    void setOnKickedOffline(std::function<void()> callback);
    void setOnUserSigExpired(std::function<void()> callback);

private:
    class ConnectionEvents;

    im::ImSdk& m_sdk;
    im::InitOptions m_options;
    bool m_initialized = false;
    qint64 m_sdkAppId = 0;
    std::unique_ptr<ConnectionEvents> m_events;
    std::function<void()> m_onKickedOffline;
    std::function<void()> m_onUserSigExpired;
};

extern const Provider<TencentImService> tencentImServiceProvider;
