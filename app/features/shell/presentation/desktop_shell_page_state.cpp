/*
 * Feeds the desktop frame's QML from the router, pane layout, override, auth and unread-count
 * providers, and turns taps and drags into calls on them. `attach` has to run before anything but
 * defaults is shown; it routes every source's notification into the one `changed` signal, on which
 * QML reads the properties again. Apart from the rail's drag position, the values are read from
 * their holders on demand, not cached here.
 */
#include "desktop_shell_page_state.h"

#include "app_engine.h"
#include "core/logger/app_logger.h"
#include "core/router/app_router.h"
#include "features/app_update/providers/app_update_dialogs.h"
#include "features/auth/providers/auth_notifier.h"
#include "features/messages/providers/messages_tab_unread_count_notifier.h"
#include "features/shell/providers/desktop_detail_pane_notifier.h"
#include "features/shell/providers/desktop_middle_pane_override_notifier.h"
#include "features/shell/providers/desktop_pane_layout_notifier.h"

#include <QPointer>

namespace {

struct NavEntry {
    const char* labelKey;
    const char* icon;
};

// Indexed like the `Entry` enum: reordering one without the other would make a tap select a
// different entry from the one drawn.
constexpr NavEntry kEntries[DesktopShellPageState::kEntryCount] = {
    {"navMessages", "message"},    {"navContacts", "contact"}, {"navLearn", "learn"},
    {"navTranslate", "translate"}, {"navProfile", "user"},
};

QString iconUrl(const char* name, bool active)
{
    return QStringLiteral("qrc:/assets/icons/nav/") + QLatin1String(name) +
           (active ? QStringLiteral("_active.png") : QStringLiteral(".png"));
}

// Not awaited: the prompt throttles and serialises itself.
QCoro::Task<void> startUpdatePrompt(QPointer<ProviderContainer> container)
{
    // The task owns its copy of the QPointer, so a container that is already gone ends it quietly.
    if (!container) {
        co_return;
    }
    // Nobody awaits this task, so an exception has to be logged here or it would go unnoticed.
    try {
        co_await promptAppUpdate(*container);
    } catch (const std::exception& error) {
        AppLogger::w(QStringLiteral("App update prompt failed"), error);
    }
}

} // namespace

DesktopShellPageState::DesktopShellPageState(QObject* parent)
    : QObject(parent)
{}

void DesktopShellPageState::componentComplete()
{
    // Without an engine the object stays detached: the getters give their defaults and `select`
    // does nothing.
    if (AppEngine* engine = AppEngine::of(this)) {
        attach(engine->container());
    }
}

void DesktopShellPageState::attach(ProviderContainer& container)
{
    m_container = &container;
    m_router = &container.read(appRouterProvider);
    m_layout = &container.read(desktopPaneLayoutProvider);
    const auto notify = [this] { Q_EMIT changed(); };
    m_layoutSubscription = container.listen(desktopPaneLayoutProvider, notify);
    m_overrideSubscription = container.listen(desktopMiddlePaneOverrideProvider, notify);
    m_authSubscription = container.listen(authProvider, notify);
    m_unreadSubscription = container.listen(messagesTabUnreadCountProvider, notify);
    connect(m_router, &AppRouter::branchIndexChanged, this, &DesktopShellPageState::changed);
    // Bindings evaluated before this point saw defaults; this makes them read the real values.
    Q_EMIT changed();
}

int DesktopShellPageState::highlightedIndexFor(bool overrideActive, int branch)
{
    if (overrideActive) {
        return ContactsEntry;
    }
    // Contacts takes entry 1 but has no branch, so branches 0, 1, 2, 3 map to entries 0, 2, 3, 4.
    return branch == 0 ? 0 : branch + 1;
}

int DesktopShellPageState::branchForEntry(int entry)
{
    // The inverse of `highlightedIndexFor` without the override: Translate, entry 3, is branch 2.
    // Contacts must not be passed, as it would give 0, the branch of Messages.
    return entry == MessagesEntry ? 0 : entry - 1;
}

QString DesktopShellPageState::badgeText(int count)
{
    if (count <= 0) {
        return {};
    }
    return count > 99 ? QStringLiteral("99+") : QString::number(count);
}

int DesktopShellPageState::highlightedIndex() const
{
    return highlightedIndexFor(overrideActive(), branchIndex());
}

int DesktopShellPageState::branchIndex() const
{
    return m_router ? m_router->branchIndex() : 0;
}

bool DesktopShellPageState::navCollapsed() const
{
    // Before `attach`, a default-constructed layout supplies the same values a new layout starts
    // with.
    return m_layout ? m_layout->state().navCollapsed : DesktopPaneLayout{}.navCollapsed;
}

double DesktopShellPageState::middleWidth() const
{
    return m_layout ? m_layout->state().middleWidth : DesktopPaneLayout{}.middleWidth;
}

bool DesktopShellPageState::overrideActive() const
{
    // Read at each use: the holder belongs to the session and is another one after a sign-out.
    return m_container && m_container->read(desktopMiddlePaneOverrideProvider).active();
}

QString DesktopShellPageState::messagesBadge() const
{
    return m_container ? badgeText(m_container->read(messagesTabUnreadCountProvider).count())
                       : QString();
}

QString DesktopShellPageState::userName() const
{
    if (!m_container) {
        return {};
    }
    // Taken from the auth state at each call; the listener set in `attach` makes QML ask again
    // when it changes.
    const AuthUser user = m_container->read(authProvider).state().userOrEmpty();
    return user.displayName.isEmpty() ? user.accountLabel() : user.displayName;
}

QString DesktopShellPageState::userAvatarUrl() const
{
    if (!m_container) {
        return {};
    }
    return m_container->read(authProvider).state().userOrEmpty().avatarUrl;
}

QVariantList DesktopShellPageState::navItems() const
{
    QVariantList items;
    for (const NavEntry& entry : kEntries) {
        items.append(QVariantMap{{QStringLiteral("labelKey"), QLatin1String(entry.labelKey)},
                                 {QStringLiteral("icon"), iconUrl(entry.icon, false)},
                                 {QStringLiteral("activeIcon"), iconUrl(entry.icon, true)}});
    }
    return items;
}

void DesktopShellPageState::select(int entry)
{
    // QML can pass any integer, so the range is checked before the entry is mapped to a branch.
    if (!m_container || !m_router || entry < 0 || entry >= kEntryCount) {
        return;
    }
    // Compared before the override and the branch change below, since both decide
    // `highlightedIndex`. A tap on the highlighted entry leaves the detail pane's pages open.
    if (entry != highlightedIndex()) {
        m_container->read(desktopDetailPaneProvider).clear();
    }
    DesktopMiddlePaneOverrideNotifier& middlePaneOverride =
        m_container->read(desktopMiddlePaneOverrideProvider);
    if (entry == ContactsEntry) {
        // The router is not touched, so the branch underneath stays current while Contacts is
        // highlighted.
        middlePaneOverride.show();
    } else {
        middlePaneOverride.clear();
        // A branch holds only its first page, and what was opened over the shell goes, so the
        // current branch is back at its first page too.
        m_router->goBranch(branchForEntry(entry));
    }
    // Runs on every valid tap, also on the highlighted entry; the returned task is dropped on
    // purpose.
    startUpdatePrompt(m_container);
}

void DesktopShellPageState::navDragStarted()
{
    // Starts from the width the rail has now, so the first update continues from the handle's
    // place.
    m_navDragPosition = navCollapsed() ? DesktopPaneLayoutNotifier::kCollapsedNavWidth
                                       : DesktopPaneLayoutNotifier::kExpandedNavWidth;
}

void DesktopShellPageState::navDragUpdated(double dx)
{
    if (!m_layout) {
        return;
    }
    // The layout stores only collapsed or not, so the distance is summed here: three updates of 10
    // ask for the start width plus 30, where single steps would each be measured from the start.
    m_navDragPosition += dx;
    m_layout->dragNavTo(m_navDragPosition);
}

void DesktopShellPageState::middleDragUpdated(double dx)
{
    if (m_layout) {
        // Here the layout holds the width itself, so each step builds on the stored value: 375
        // with a `dx` of 10 asks for 385.
        m_layout->dragMiddleTo(m_layout->state().middleWidth + dx);
    }
}
