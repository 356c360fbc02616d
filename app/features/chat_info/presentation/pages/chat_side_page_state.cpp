#include "chat_side_page_state.h"

#include "app_engine.h"
#include "core/l10n/app_localizations.h"
#include "core/l10n/locale_notifier.h"
#include "core/router/app_router.h"
#include "features/auth/providers/auth_notifier.h"
#include "features/shell/providers/desktop_detail_pane_notifier.h"

ChatSidePageState::ChatSidePageState(QObject* parent)
    : QObject(parent)
{}

QVariant ChatSidePageState::targetValue() const
{
    return m_hasTarget ? QVariant::fromValue(m_target) : QVariant();
}

void ChatSidePageState::setTarget(const QVariant& value)
{
    if (value.metaType() == QMetaType::fromType<ChatTarget>()) {
        setTarget(value.value<ChatTarget>());
    }
}

void ChatSidePageState::setTarget(const ChatTarget& target)
{
    if (m_hasTarget && target == m_target && target.title == m_target.title) {
        return;
    }
    // A page is about one chat for its whole life.
    if (m_attached && m_hasTarget) {
        return;
    }
    m_target = target;
    m_hasTarget = !target.id.trimmed().isEmpty();
    Q_EMIT targetChanged();
}

void ChatSidePageState::setEmbedded(bool embedded)
{
    if (embedded != m_embedded) {
        m_embedded = embedded;
        Q_EMIT embeddedChanged();
    }
}

void ChatSidePageState::componentComplete()
{
    if (AppEngine* engine = AppEngine::of(this)) {
        attach(engine->container());
    }
}

void ChatSidePageState::attach(ProviderContainer& container)
{
    m_container = &container;
    m_attached = true;
    attached();
    Q_EMIT changed();
}

void ChatSidePageState::back()
{
    if (!m_container) {
        return;
    }
    if (m_embedded) {
        m_container->read(desktopDetailPaneProvider).pop();
    } else {
        m_container->read(appRouterProvider).pop();
    }
}

const AppLocalizations& ChatSidePageState::texts() const
{
    return AppLocalizations::of(m_container ? m_container->read(localeProvider).state()
                                            : QLocale());
}

QString ChatSidePageState::text(const char* key) const
{
    return texts().text(QString::fromLatin1(key));
}

QString ChatSidePageState::signedInUserId() const
{
    if (!m_container) {
        return {};
    }
    const AuthState& auth = m_container->read(authProvider).state();
    return auth.status() == AuthStatus::authenticated ? auth.userOrEmpty().id : QString();
}

void ChatSidePageState::pushPane(const RoutePage& page)
{
    if (m_container) {
        m_container->read(desktopDetailPaneProvider).push(page);
    }
}
