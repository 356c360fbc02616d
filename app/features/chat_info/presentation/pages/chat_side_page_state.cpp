/*
 * Gives the chat side pages their common ground: the chat they are about, access to the providers,
 * texts, navigation and the state of a group's members. A target is set first, then
 * componentComplete() finds the engine and attach() hands over its container and calls the page's
 * own attached(). Until then m_container is null, and the helpers that check it return empty or
 * default values.
 */
#include "chat_side_page_state.h"

#include "app_engine.h"
#include "core/l10n/app_localizations.h"
#include "core/l10n/locale_notifier.h"
#include "core/router/app_router.h"
#include "features/auth/providers/auth_notifier.h"
#include "features/chat/providers/group_members_notifier.h"
#include "features/contacts/providers/contacts_notifier.h"
#include "features/shell/providers/desktop_detail_pane_notifier.h"

ChatSidePageState::ChatSidePageState(QObject* parent)
    : QObject(parent)
{}

QVariant ChatSidePageState::targetValue() const
{
    return m_hasTarget ? QVariant::fromValue(m_target) : QVariant();
}

// A value of any other type is ignored without a signal.
void ChatSidePageState::setTarget(const QVariant& value)
{
    if (value.metaType() == QMetaType::fromType<ChatTarget>()) {
        setTarget(value.value<ChatTarget>());
    }
}

// A title that differs is enough to count as a change before the page is attached. A blank id is
// stored but leaves hasTarget() false.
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

// QML calls this after the initial properties are set, so a target given there is in place before
// attached() runs.
void ChatSidePageState::componentComplete()
{
    if (AppEngine* engine = AppEngine::of(this)) {
        attach(engine->container());
    }
}

// The container must be set before attached(), which reads providers through it. changed() comes
// last, so QML reads values that are already filled in.
void ChatSidePageState::attach(ProviderContainer& container)
{
    m_container = &container;
    m_attached = true;
    attached();
    Q_EMIT changed();
}

// An embedded page lies on the detail pane's stack, any other on the router's, so m_embedded
// decides which one is popped.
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

// Members already loaded win over everything else: with three members and a refresh running or
// failed, the grid stays. Without members, loading comes before an error, and an empty result
// without an error is an empty grid.
ChatSidePageState::MembersBody ChatSidePageState::groupMembersBody() const
{
    if (!m_container || !hasTarget()) {
        return MembersBody::Loading;
    }
    const GroupMembersState& state = m_container->read(groupMembersProvider(target().id)).state();
    if (!state.members.isEmpty()) {
        return MembersBody::Grid;
    }
    if (state.isLoading) {
        return MembersBody::Loading;
    }
    return state.errorKey ? MembersBody::Error : MembersBody::Grid;
}

QString ChatSidePageState::groupMembersErrorText() const
{
    if (!m_container || !hasTarget()) {
        return {};
    }
    return texts().errorMessage(
        m_container->read(groupMembersProvider(target().id)).state().errorKeyOrEmpty());
}

// Requires an attached page, as m_container is used unchecked. Each callback holds its own copy of
// update, so the caller's function may go away. update is not called here, so the caller does its
// first fill itself.
void ChatSidePageState::followGroupMembers(std::vector<ProviderSubscription>& subscriptions,
                                           const std::function<void()>& update)
{
    ProviderContainer& container = *m_container;
    subscriptions.push_back(container.listen(
        groupMembersProvider(target().id),
        [update](const GroupMembersState&, const GroupMembersState&) { update(); }));
    subscriptions.push_back(container.listen(
        contactsProvider, [update](const ContactsState&, const ContactsState&) { update(); }));
    subscriptions.push_back(
        container.listen(authProvider, [update](const AuthState&, const AuthState&) { update(); }));
}
