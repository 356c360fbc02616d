/*
 * Drives a month calendar over one chat's history: which days can be tapped, and what a tap does.
 * Once the page is attached to a provider container it listens to the locale and to the set of
 * days with messages for the month in view, and a change in either rebuilds the cell rows and
 * emits changed. Shifting the month swaps the day subscription. A tap runs a search for that day
 * as a coroutine, with m_busy holding off further taps, and ends in a pushed chat route or a
 * toast.
 */
#include "features/chat_history/presentation/pages/chat_history_calendar_page_state.h"

#include "app_engine.h"
#include "core/l10n/app_localizations.h"
#include "core/l10n/locale_notifier.h"
#include "core/router/app_router.h"
#include "features/chat/models/chat_page_args.h"
#include "features/chat/providers/chat_history_month_days_notifier.h"
#include "features/chat/providers/chat_history_search_notifier.h"
#include "features/chat/utils/chat_history_date_labels.h"
#include "features/chat_history/utils/chat_history_entries.h"
#include "shared/widgets/app_toast.h"

#include <QLocale>
#include <QPointer>
#include <QQuickItem>

namespace {

QDate currentDate()
{
    return QDate::currentDate();
}

ChatCalendarMonth monthOf(QDate day)
{
    return ChatCalendarMonth(day.year(), day.month());
}

} // namespace

ChatHistoryCalendarPageState::ChatHistoryCalendarPageState(QObject* parent)
    : QObject(parent)
    , m_today(currentDate)
    , m_month(monthOf(currentDate()))
{}

ChatHistoryCalendarPageState::~ChatHistoryCalendarPageState() = default;

// The target can be set only before the page is attached, because the subscriptions are built from
// it. A value of another type is dropped without a signal, so valid() keeps its former answer.
void ChatHistoryCalendarPageState::setTarget(const QVariant& target)
{
    if (m_container || target.metaType() != QMetaType::fromType<ChatTarget>()) {
        return;
    }
    m_target = target.value<ChatTarget>();
    m_hasTarget = true;
    Q_EMIT targetChanged();
}

void ChatHistoryCalendarPageState::setToday(std::function<QDate()> today)
{
    m_today = std::move(today);
    m_month = monthOf(m_today());
    // Before attaching there is nothing to subscribe to; attach() watches the month itself.
    if (m_container) {
        watchMonth();
    }
}

void ChatHistoryCalendarPageState::componentComplete()
{
    if (AppEngine* engine = AppEngine::of(this)) {
        attach(engine->container());
    }
}

void ChatHistoryCalendarPageState::attach(ProviderContainer& container)
{
    m_container = &container;
    // Title and weekday names depend on the locale, and the changed signal sent by rebuild() is
    // what makes QML read them again.
    m_locale = container.listen(localeProvider, [this] { rebuild(); });
    watchMonth();
}

void ChatHistoryCalendarPageState::watchMonth()
{
    // Cleared first, so that the days of the month just left cannot disable days in the new one.
    m_days.reset();
    if (!m_container || !m_hasTarget) {
        rebuild();
        return;
    }
    const auto handle = chatHistoryMonthDaysProvider(
        ChatHistoryMonthDaysParams{m_target, m_month.year(), m_month.month()});
    // The handle is captured by value because this lambda outlives the call as the listener. It
    // serves both the later changes and the first read below.
    const auto readDays = [this, handle] {
        const auto& value = m_container->read(handle).state();
        // While the days are being read, and when reading failed, the month has no set.
        if (!value.isLoading() && !value.hasError() && value.value()) {
            m_days = *value.value();
        } else {
            m_days.reset();
        }
        rebuild();
    };
    m_monthDays = m_container->listen(handle, readDays);
    // The listener reports changes, so the state already there is read once by hand to build the
    // cells.
    readDays();
}

const AppLocalizations& ChatHistoryCalendarPageState::texts() const
{
    // English stands in until a container gives access to the chosen locale.
    return m_container ? lookupAppLocalizations(m_container->read(localeProvider).state())
                       : AppLocalizations::of(AppLocalizations::Language::en);
}

QString ChatHistoryCalendarPageState::monthTitle() const
{
    return formatChatHistoryMonthTitle(m_month.firstDay(), texts().languageCode());
}

bool ChatHistoryCalendarPageState::canGoNextMonth() const
{
    // Months are compared by their first days: with today on 15 March, February gives 1 February <
    // 1 March and may go on, while March gives equal dates and may not.
    return m_month.firstDay() < monthOf(m_today()).firstDay();
}

QStringList ChatHistoryCalendarPageState::weekdayNames() const
{
    QLocale locale(texts().languageCode());
    QStringList names;
    // Sunday first: Qt counts Monday 1 to Sunday 7.
    for (int day : {7, 1, 2, 3, 4, 5, 6}) {
        names.append(locale.standaloneDayName(day, QLocale::ShortFormat));
    }
    return names;
}

bool ChatHistoryCalendarPageState::isEnabled(QDate day) const
{
    if (day > m_today()) {
        return false;
    }
    // An unknown set and an empty set differ: without a set each day up to today is enabled, with
    // an empty one none is.
    return !m_days || m_days->contains(day);
}

void ChatHistoryCalendarPageState::rebuild()
{
    const QDate today = m_today();
    QList<ChatHistoryRowsModel::Row> cells;
    // The grid is made of whole weeks, so five rows give 35 positions, and those for which dayAt()
    // has no date become empty cells.
    const int count = m_month.rows() * 7;
    for (int position = 0; position < count; ++position) {
        const std::optional<QDate> day = m_month.dayAt(position);
        QVariantMap data;
        if (day) {
            data = {{QStringLiteral("day"), day->day()},
                    {QStringLiteral("enabled"), isEnabled(*day)},
                    {QStringLiteral("today"), *day == today}};
        }
        // The id names the place in the grid and not the date, so "cell:0" stays the same row from
        // month to month.
        cells.append({QStringLiteral("cell:") + QString::number(position),
                      day ? QStringLiteral("day") : QStringLiteral("empty"), data});
    }
    m_cells.setRows(std::move(cells));
    Q_EMIT changed();
}

void ChatHistoryCalendarPageState::shiftMonth(int delta)
{
    // Only steps forward are checked; going back has no limit here.
    if (delta > 0 && !canGoNextMonth()) {
        return;
    }
    m_month = m_month.shifted(delta);
    watchMonth();
}

void ChatHistoryCalendarPageState::back()
{
    if (m_container) {
        m_container->read(appRouterProvider).pop();
    }
}

void ChatHistoryCalendarPageState::dayTapped(int position, QQuickItem* context)
{
    // The row index is the grid position, so the same dayAt() that built the cell finds its date.
    // The conditions are tested afresh here and do not rely on the data stored in the cell.
    const std::optional<QDate> day = m_month.dayAt(position);
    if (!day || !isEnabled(*day) || m_busy || !m_container || !m_hasTarget) {
        return;
    }
    openDay(*day, context);
}

QCoro::Task<void> ChatHistoryCalendarPageState::openDay(QDate day, QQuickItem* context)
{
    // The page or the tapped item may be destroyed while the search is awaited. Both are held by
    // QPointer, and self is tested after each wait before a member is touched.
    QPointer self(this);
    const QPointer<QQuickItem> view(context);
    // Set before the first wait, so that a second tap is already refused by dayTapped().
    m_busy = true;
    Q_EMIT changed();
    ProviderContainer& container = *m_container;
    const auto handle = chatHistorySearchProvider(
        ChatHistorySearchParams{m_target, ChatHistorySearchCategory::date});
    co_await container.read(handle).searchByDate(day);
    if (!self) {
        co_return;
    }
    // The search answers a busy day's newest 20; its first message lies in the rest.
    if (container.read(handle).state().status == ChatHistorySearchStatus::ready &&
        container.read(handle).state().hasMore) {
        co_await container.read(handle).loadMore();
        if (!self) {
            co_return;
        }
    }
    // Released before the result is judged, so the error and the no-message exits below leave the
    // page ready for another tap.
    m_busy = false;
    Q_EMIT changed();
    const ChatHistorySearchState state = container.read(handle).state();
    // An error key alone is enough to stop, since a partly loaded day could yield a message that
    // is not its first.
    if (state.status == ChatHistorySearchStatus::error || state.errorKey) {
        if (view) {
            AppToast::instance().error(view,
                                       texts().errorMessage(state.errorKey.value_or(QString())));
        }
        co_return;
    }
    const std::optional<im::MessageRecord> earliest = earliestChatHistoryMessage(state.messages);
    const std::optional<QString> id = earliest ? resolveMessageId(*earliest) : std::nullopt;
    // A day without messages and an earliest message without an id end in the same notice, as the
    // chat needs an id to scroll to.
    if (!id) {
        if (view) {
            AppToast::instance().info(view, texts().text(QStringLiteral("historyNoMessagesOnDay")));
        }
        co_return;
    }
    ChatPageArgs args;
    args.target = m_target;
    args.locateMessageId = *id;
    container.read(appRouterProvider).push(QStringLiteral("/chat"), QVariant::fromValue(args));
}
