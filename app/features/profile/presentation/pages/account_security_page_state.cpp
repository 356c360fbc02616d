/*
 * Connects the account pages' buttons to the provider container: navigation goes to the profile
 * detail pane and signing out to the auth notifier. The container arrives through attach(), called
 * from componentComplete() or directly, and until then both actions do nothing.
 */
#include "features/profile/presentation/pages/account_security_page_state.h"

#include "app_engine.h"
#include "core/logger/app_logger.h"
#include "features/auth/providers/auth_notifier.h"
#include "features/profile/presentation/profile_detail_pane.h"

AccountSecurityPageState::AccountSecurityPageState(QObject* parent)
    : QObject(parent)
{}

AccountSecurityPageState::~AccountSecurityPageState() = default;

void AccountSecurityPageState::componentComplete()
{
    if (AppEngine* engine = AppEngine::of(this)) {
        attach(engine->container());
    }
}

void AccountSecurityPageState::attach(ProviderContainer& container)
{
    m_container = &container;
}

// `m_embedded` goes along so that the pane helper knows which of the two layouts the page is in.
void AccountSecurityPageState::open(const QString& child)
{
    if (m_container) {
        profile_detail_pane::open(*m_container, child, m_embedded);
    }
}

void AccountSecurityPageState::signOut()
{
    if (m_container) {
        runSignOut();
    }
}

// The caller drops the task, so a failure is caught and logged here. No member is touched after
// the await, so the page may be gone by then.
QCoro::Task<void> AccountSecurityPageState::runSignOut()
{
    try {
        co_await m_container->read(authProvider).signOut();
    } catch (const std::exception& error) {
        AppLogger::w(QStringLiteral("Log out failed"), error);
    }
}
