/*
 * Holds the consent as an async value that a stored read fills and acceptPolicy() sets to true.
 * Both finish after a suspension, so a generation counter decides whether a read's result may
 * still be applied.
 */
#include "features/privacy/providers/privacy_gate_provider.h"

#include "core/privacy/privacy_consent_storage.h"
#include "core/state/provider_container.h"

#include <QPointer>

void PrivacyGateNotifier::runBuild(Ref& ref)
{
    m_storage = &ref.read(privacyConsentStorageProvider);
    applyBuiltState(AsyncValue<bool>::loading().withPreviousValue(state()));
    // Loading is set before this call because the read may finish within it and must have the last
    // word.
    load(++m_generation);
}

QCoro::Task<void> PrivacyGateNotifier::load(quint64 generation)
{
    const QPointer<PrivacyGateNotifier> self(this);
    PrivacyConsentStorage* storage = m_storage;
    AsyncValue<bool> loaded;
    try {
        loaded = AsyncValue<bool>::data(co_await storage->hasAcceptedCurrentVersion());
    } catch (const std::exception& error) {
        loaded = AsyncValue<bool>::error(QString::fromUtf8(error.what()), std::current_exception());
    }
    // A rebuild started a newer read; this one is stale.
    if (!self || generation != m_generation) {
        co_return;
    }
    setState(loaded);
}

QCoro::Task<void> PrivacyGateNotifier::acceptPolicy()
{
    const QPointer<PrivacyGateNotifier> self(this);
    co_await m_storage->acceptPolicy();
    if (!self) {
        co_return;
    }
    // Makes a read still under way stale: one started as generation 1 finds 2 and drops its
    // result, so an older "not accepted" cannot overwrite the consent.
    ++m_generation;
    setState(AsyncValue<bool>::data(true));
}

bool PrivacyGateNotifier::isAccepted() const
{
    return state().status() == AsyncValue<bool>::Status::Data && state().value().value_or(false);
}

const Provider<PrivacyGateNotifier> privacyGateProvider(QStringLiteral("privacyGate"), [](Ref&) {
    return std::make_unique<PrivacyGateNotifier>();
});
