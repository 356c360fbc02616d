#pragma once

#include "core/state/provider.h"
#include "features/im/models/im_user_sig.h"

#include <QCoroTask>
#include <QString>

class AppApiClient;

// The backend's IM sign-in record for the signed-in user. Every failure is an AuthException
// carrying a message key.
class ImRepository final {
public:
    explicit ImRepository(AppApiClient& api);

    QCoro::Task<ImUserSig> fetchUserSig(QString accessToken);

private:
    AppApiClient& m_api;
};

extern const Provider<ImRepository> imRepositoryProvider;
