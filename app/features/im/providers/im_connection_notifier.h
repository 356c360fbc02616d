#pragma once

#include "core/state/notifier.h"
#include "core/state/provider.h"
#include "features/im/models/im_connection_state.h"

#include <QCoroTask>
#include <QString>

#include <chrono>
#include <optional>

class ImRepository;
class ImSdkConfigStorage;
class OfflinePushService;
class TencentImService;
class TokenStorage;

// The IM connection of the signed-in user. `connect` runs one attempt (a second one while it
// runs does nothing); the outcome is the state. Every attempt has a number and checks it after
// each await: once a disconnect has overtaken it, it writes nothing and leaves the SDK logged
// out, so a sign-out during an attempt leaves nothing connected. A login that the IM service has
// not answered within kLoginTimeout ends the attempt as failed (the SDK's login is dropped), so a
// service that takes the connection and never answers cannot hold the attempt, and Retry, for
// good. The post-connect steps belong to their attempt as well: one that a disconnect overtook
// starts nothing more. The SDK's expired-signature event connects again; being kicked offline
// only disconnects. There is no other reconnection.
class ImConnectionNotifier final : public Notifier<ImConnectionState> {
    Q_OBJECT
    Q_PROPERTY(ImConnectionState state READ state NOTIFY changed)

public:
    static constexpr std::chrono::milliseconds kLoginTimeout{20000};

    ImConnectionNotifier();
    ~ImConnectionNotifier() override;

    // Completes when the attempt has ended; never throws.
    QCoro::Task<void> connect(bool force);
    // Completes when the push registration is dropped and the SDK is logged out; the state is
    // disconnected afterwards.
    QCoro::Task<void> disconnect();
    // Writes the user's name and avatar into the own IM profile while connected; an absent
    // value is the signed-in user's.
    QCoro::Task<void> syncSelfProfile(std::optional<QString> nickName,
                                      std::optional<QString> faceUrl);

    // `connect` with `force` from the views' retry actions.
    Q_INVOKABLE void retry();

    void setLoginTimeout(std::chrono::milliseconds timeout) { m_loginTimeout = timeout; }

protected:
    ImConnectionState build(Ref& ref) override;

private:
    QCoro::Task<void> runPostConnect(quint64 attempt);
    // The login of `attempt` has had no answer within the deadline.
    void loginTimedOut(quint64 attempt);
    // An attempt that a disconnect overtook after its login: nothing may stay logged in unless
    // a newer attempt is on its way (its own login replaces this one).
    QCoro::Task<void> dropOvertakenLogin();
    void handleUserSigExpired();
    void handleKickedOffline();
    bool isCurrent(quint64 attempt) const { return attempt == m_attempt; }

    TencentImService* m_service = nullptr;
    ImRepository* m_repository = nullptr;
    ImSdkConfigStorage* m_config = nullptr;
    OfflinePushService* m_push = nullptr;
    TokenStorage* m_tokens = nullptr;
    bool m_busy = false;
    quint64 m_attempt = 0;
    std::chrono::milliseconds m_loginTimeout = kLoginTimeout;
};

extern const Provider<ImConnectionNotifier> imConnectionProvider;
