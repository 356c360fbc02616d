/*
 * Feeds the blacklist page from the shared blacklist state: attach() copies the contacts and the
 * ids being removed into the row model, then a subscription repeats this for later states and
 * emits changed(), on which the page reads body() and errorKey() again. Actions go the other way,
 * to the notifier, and their effect returns through that subscription. Before attach() there is no
 * container, so the page reads as loading and its actions do nothing.
 */
#include "features/contacts/presentation/pages/blacklist_page_state.h"

#include "app_engine.h"
#include "core/l10n/app_localizations.h"
#include "core/l10n/locale_notifier.h"
#include "core/router/app_router.h"
#include "features/contacts/models/contact_list_model.h"
#include "features/contacts/providers/blacklist_notifier.h"
#include "shared/widgets/app_dialogs.h"

BlacklistPageState::BlacklistPageState(QObject* parent)
    : QObject(parent)
    , m_rows(std::make_unique<ContactListModel>())
{}

BlacklistPageState::~BlacklistPageState() = default;

void BlacklistPageState::componentComplete()
{
    if (AppEngine* engine = AppEngine::of(this)) {
        attach(engine->container());
    }
}

void BlacklistPageState::attach(ProviderContainer& container)
{
    m_container = &container;
    // The rows are filled from the state at hand, and the listener takes over for later ones. In
    // both places changed() comes last, so whoever reacts to it finds the rows already in step.
    const BlacklistState& state = container.read(blacklistProvider).state();
    m_rows->follow(state.contacts());
    m_rows->setBusyKeys(state.removingIds());
    m_blacklistSubscription = container.listen(
        blacklistProvider, [this](const BlacklistState&, const BlacklistState& next) {
            m_rows->follow(next.contacts());
            m_rows->setBusyKeys(next.removingIds());
            Q_EMIT changed();
        });
    Q_EMIT changed();
}

QAbstractItemModel* BlacklistPageState::contacts() const
{
    return m_rows.get();
}

// Held contacts win over the status: three contacts with status error still give List, while none
// with the same status give Error.
BlacklistPageState::Body BlacklistPageState::body() const
{
    if (!m_container) {
        return Body::Loading;
    }
    const BlacklistState& state = m_container->read(blacklistProvider).state();
    if (!state.contacts().isEmpty()) {
        return Body::List;
    }
    switch (state.status()) {
    case BlacklistStatus::loading:
        return Body::Loading;
    case BlacklistStatus::error:
        return Body::Error;
    default:
        return Body::Empty;
    }
}

QString BlacklistPageState::errorKey() const
{
    return m_container ? m_container->read(blacklistProvider).state().errorKeyOrEmpty() : QString();
}

void BlacklistPageState::enter()
{
    if (m_container) {
        m_container->read(blacklistProvider).loadBlacklist();
    }
}

void BlacklistPageState::retry()
{
    enter();
}

void BlacklistPageState::refresh()
{
    if (m_container) {
        m_container->read(blacklistProvider).refresh();
    }
}

void BlacklistPageState::unblock(int row, QQuickItem* context)
{
    unblockTask(row, QPointer<QQuickItem>(context));
}

QCoro::Task<void> BlacklistPageState::unblockTask(int row, QPointer<QQuickItem> context)
{
    const Contact* contact = m_rows->at(row);
    if (!m_container || !contact) {
        co_return;
    }
    // The page can be destroyed while the dialog or the request is awaited. This pointer then
    // turns null, and it has to be tested before a member is touched again.
    QPointer self(this);
    // Id and name are copied because the contact belongs to the rows, which may be replaced during
    // the wait.
    const QString userId = contact->id;
    const QString name = ContactListModel::listedName(*contact);
    const AppLocalizations& texts = AppLocalizations::of(m_container->read(localeProvider).state());
    app_dialogs::Confirmation confirmation;
    confirmation.title = texts.text(QStringLiteral("blacklistUnblock"));
    confirmation.text = texts.text(QStringLiteral("blacklistUnblockQuestion")).arg(name);
    confirmation.cancelLabel = texts.text(QStringLiteral("blacklistCancel"));
    confirmation.confirmLabel = texts.text(QStringLiteral("blacklistUnblock"));
    const bool confirmed = co_await app_dialogs::confirm(context, confirmation);
    if (!self || !confirmed) {
        co_return;
    }
    const bool unblocked =
        co_await m_container->read(blacklistProvider).removeFromBlacklist(userId);
    if (!self || unblocked) {
        co_return;
    }
    // The locale is read again, since it may have changed while the dialog was open.
    const AppLocalizations& now = AppLocalizations::of(m_container->read(localeProvider).state());
    Q_EMIT toastError(now.text(QStringLiteral("blacklistUnblockFailed")));
}

void BlacklistPageState::back()
{
    // An embedded page isn't a route of its own, so popping here would take away another page.
    if (m_container && !m_embedded) {
        m_container->read(appRouterProvider).pop();
    }
}
