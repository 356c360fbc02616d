/*
 * Joins the search page to three shared providers: the people search, the recent searches and the
 * locale. attach() takes their first values and then listens; each change ends in the one
 * changed() signal, after which the page reads the getters again. The getters compute from the
 * providers' current state and keep no copy, except that the recent rows live in m_recent. Actions
 * go the other way, to the notifiers or the router, and their outcome returns through the same
 * listeners. Until attach() has run, the getters give idle or empty values and the actions do
 * nothing.
 */
#include "features/user_search/presentation/pages/user_search_page_state.h"

#include "app_engine.h"
#include "core/l10n/app_localizations.h"
#include "core/l10n/locale_notifier.h"
#include "core/logger/app_logger.h"
#include "core/router/app_router.h"
#include "features/contacts/models/user_profile_args.h"
#include "features/user_search/presentation/models/recent_search_list_model.h"
#include "features/user_search/providers/recent_search_notifier.h"
#include "features/user_search/providers/user_search_notifier.h"
#include "features/user_search/utils/user_avatar_palette.h"

UserSearchPageState::UserSearchPageState(QObject* parent)
    : QObject(parent)
    , m_recent(std::make_unique<RecentSearchListModel>())
{}

// Defined here because unique_ptr needs the complete RecentSearchListModel to delete it, and the
// header only declares that class.
UserSearchPageState::~UserSearchPageState() = default;

void UserSearchPageState::componentComplete()
{
    // Without an engine the page simply stays unattached and shows its idle values.
    if (AppEngine* engine = AppEngine::of(this)) {
        attach(engine->container());
    }
}

void UserSearchPageState::attach(ProviderContainer& container)
{
    // Only the address is kept, so the container must outlive this object's use of it.
    m_container = &container;
    // The model gets its locale and rows directly, because the listeners below are there for later
    // changes.
    m_recent->setLocale(container.read(localeProvider).state());
    m_recent->follow(container.read(recentSearchProvider).state());
    m_searchSubscription = container.listen(userSearchProvider, [this] { Q_EMIT changed(); });
    m_recentSubscription = container.listen(
        recentSearchProvider, [this](const QList<SearchedUser>&, const QList<SearchedUser>& next) {
            // The rows are updated before changed() goes out, so recentEmpty() already counts the
            // new list when the page reads it.
            m_recent->follow(next);
            Q_EMIT changed();
        });
    m_localeSubscription = container.listen(localeProvider, [this] {
        m_recent->setLocale(m_container->read(localeProvider).state());
        // Needed besides the model's own signal, because resultIdLine() is localized too.
        Q_EMIT changed();
    });
    // Properties read before this point gave their unattached defaults and must be read again.
    Q_EMIT changed();
}

UserSearchPageState::Content UserSearchPageState::content() const
{
    if (!m_container) {
        return Content::Idle;
    }
    const UserSearchState& state = m_container->read(userSearchProvider).state();
    switch (state.status) {
    case UserSearchStatus::loading:
        return Content::Loading;
    case UserSearchStatus::found:
        // A found status without a user falls back to the idle view, so Result is never reported
        // without a card to fill.
        return state.result ? Content::Result : Content::Idle;
    case UserSearchStatus::notFound:
        return Content::NotFound;
    case UserSearchStatus::error:
        return Content::Error;
    default:
        return Content::Idle;
    }
}

bool UserSearchPageState::showsHint() const
{
    // Not the same as content() being Idle: once text is typed, the content can still be Idle
    // while the hint is gone.
    return !m_container || m_container->read(userSearchProvider).state().showIdleContent();
}

QString UserSearchPageState::errorKey() const
{
    return m_container ? m_container->read(userSearchProvider).state().errorKeyOrEmpty()
                       : QString();
}

QString UserSearchPageState::idLine(const QString& userId) const
{
    // Uses m_container unchecked. resultIdLine() calls this only after found() gave a user, which
    // proves that the container is set.
    return AppLocalizations::of(m_container->read(localeProvider).state())
        .text(QStringLiteral("userSearchIdLine"))
        .arg(userId);
}

const SearchedUser* UserSearchPageState::found() const
{
    if (!m_container) {
        return nullptr;
    }
    const std::optional<SearchedUser>& result =
        m_container->read(userSearchProvider).state().result;
    // Points into the search notifier's state, so use it at once and don't keep it across a state
    // change.
    return result ? &*result : nullptr;
}

QString UserSearchPageState::resultName() const
{
    const SearchedUser* result = found();
    return result ? result->preferredName() : QString();
}

QString UserSearchPageState::resultIdLine() const
{
    const SearchedUser* result = found();
    return result ? idLine(result->id) : QString();
}

QString UserSearchPageState::resultAvatarUrl() const
{
    const SearchedUser* result = found();
    return result ? result->avatarUrlOrEmpty().trimmed() : QString();
}

QString UserSearchPageState::resultInitials() const
{
    const SearchedUser* result = found();
    return result ? result->initials() : QString();
}

QColor UserSearchPageState::resultAvatarColor() const
{
    const SearchedUser* result = found();
    // With no result the palette is asked for the colour of an empty id, so the property still has
    // a value.
    return UserAvatarPalette::colorFor(result ? result->id : QString());
}

QAbstractItemModel* UserSearchPageState::recent() const
{
    return m_recent.get();
}

bool UserSearchPageState::recentEmpty() const
{
    return m_recent->rowCount() == 0;
}

void UserSearchPageState::enter(const QString& fieldText)
{
    // The search state is shared with other pages and may hold their last result. A field that
    // still has text keeps its state.
    if (m_container && fieldText.trimmed().isEmpty()) {
        m_container->read(userSearchProvider).reset();
    }
}

void UserSearchPageState::queryEdited(const QString& text)
{
    if (m_container) {
        m_container->read(userSearchProvider).updateQuery(text);
    }
}

void UserSearchPageState::search(const QString& text)
{
    if (m_container) {
        // The returned task is not awaited; progress and outcome arrive through the
        // userSearchProvider listener.
        m_container->read(userSearchProvider).search(text);
    }
}

void UserSearchPageState::clearInput()
{
    if (m_container) {
        // Also drops the answer of a search still running, since reset() raises the notifier's
        // generation.
        m_container->read(userSearchProvider).reset();
    }
}

void UserSearchPageState::clearRecent()
{
    if (!m_container) {
        return;
    }
    try {
        // If this throws, the notifier's state is unchanged and the rows stay visible. The error
        // is logged here so that it doesn't escape into the QML caller.
        m_container->read(recentSearchProvider).clear();
    } catch (const std::exception& error) {
        AppLogger::w(QStringLiteral("Clearing the recent searches failed"), error);
    }
}

void UserSearchPageState::openResult()
{
    if (!m_container) {
        return;
    }
    if (const SearchedUser* result = found()) {
        openProfile(*result);
    }
}

void UserSearchPageState::openRecent(int row)
{
    // A row without a user opens nothing.
    if (const SearchedUser* user = m_recent->at(row)) {
        openProfile(*user);
    }
}

void UserSearchPageState::openProfile(const SearchedUser& user)
{
    if (!m_container) {
        return;
    }
    // The fields are copied before the push, so the route doesn't depend on `user`, which may
    // point into the search state or the recent rows.
    UserProfileArgs args;
    args.userId = user.id;
    // The id stands in for an empty display name: id "u7" with name "" gives "u7". The remark is
    // passed separately and not merged in.
    args.displayName = user.displayName.isEmpty() ? user.id : user.displayName;
    args.remarkName = user.remarkName;
    args.avatarUrl = user.avatarUrl;
    m_container->read(appRouterProvider)
        .push(QStringLiteral("/user-profile"), QVariant::fromValue(args),
              AppRouter::ResultCallback());
}

void UserSearchPageState::back()
{
    // An embedded page leaves the router's stack alone.
    if (m_container && !m_embedded) {
        m_container->read(appRouterProvider).pop();
    }
}
