#pragma once

#include "core/state/async_value.h"
#include "core/state/notifier.h"
#include "core/state/provider.h"

#include <QCoroTask>

class PrivacyConsentStorage;

// Whether the user has accepted the current privacy policy: loading until the stored consent is
// read, then the value, or an error when the read failed (which counts as not accepted). A
// failed read is not retried: the consent screen shows at once.
class PrivacyGateNotifier final : public BasicNotifier<AsyncValue<bool>> {
    Q_OBJECT

public:
    // Stores the consent, then the value becomes true. A failed write leaves the value as it
    // was and passes the failure on.
    QCoro::Task<void> acceptPolicy();

    // True only when the value is known and true.
    bool isAccepted() const;

private:
    // Loading first, then the read, which may finish before this returns.
    void runBuild(Ref& ref) override;
    void dropBuild() override { ++m_generation; }
    QCoro::Task<void> load(quint64 generation);

    PrivacyConsentStorage* m_storage = nullptr;
    quint64 m_generation = 0;
};

extern const Provider<PrivacyGateNotifier> privacyGateProvider;
