#include "features/messages/presentation/models/conversation_list_model.h"

#include "core/l10n/app_localizations.h"
#include "core/l10n/locale_notifier.h"
#include "core/logger/app_logger.h"
#include "features/chat/providers/active_chat_notifier.h"
#include "features/conversation/utils/display_clock.h"
#include "features/messages/providers/conversation_list_notifier.h"
#include "features/messages/providers/manual_unread_marks_notifier.h"
#include "features/messages/utils/conversation_preview.h"
#include "features/messages/utils/conversation_time.h"

#include <QHash>

#include <algorithm>

namespace {

// Beyond this many rows in the changed stretch, rows are not moved one by one.
constexpr qsizetype kLargeWindow = 512;
// A day check never runs sooner than this after the last one, so a clock that says midnight is
// near but never reaches it costs nothing.
constexpr qint64 kDayCheckMinMs = 250;
// Past midnight by this much, so the check finds the new day.
constexpr qint64 kPastMidnightMs = 50;
// The day is looked at again at least this often, so a clock set by hand is noticed.
constexpr qint64 kDayCheckMaxMs = 3'600'000;

QList<int> changedRoles(const im::ConversationRecord& before, const im::ConversationRecord& after)
{
    using Role = ConversationListModel::Role;
    QList<int> roles;
    const auto add = [&roles](bool changed, std::initializer_list<int> which) {
        if (changed) {
            roles.append(which);
        }
    };
    add(before.type != after.type, {Role::TypeRole, Role::IsGroupRole});
    add(before.userID != after.userID, {Role::UserIdRole});
    add(before.groupID != after.groupID, {Role::GroupIdRole});
    add(before.showName != after.showName, {Role::ShowNameRole});
    add(before.faceUrl != after.faceUrl, {Role::FaceUrlRole});
    add(before.groupType != after.groupType, {Role::GroupTypeRole});
    add(before.lastMessage != after.lastMessage || before.draftText != after.draftText ||
            before.draftEditTime != after.draftEditTime,
        {Role::PreviewRole, Role::TimeTextRole, Role::HasDraftRole});
    add(before.unreadCount != after.unreadCount, {Role::UnreadCountRole});
    add(before.recvOpt != after.recvOpt, {Role::MutedRole});
    add(before.isPinned != after.isPinned, {Role::PinnedRole});
    return roles;
}

} // namespace

ConversationListModel::ConversationListModel(ProviderContainer& container, QObject* parent)
    : QAbstractListModel(parent)
    , m_container(container)
    , m_clock(container.read(displayClockProvider))
{
    m_dayTimer.setSingleShot(true);
    m_dayTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_dayTimer, &QTimer::timeout, this, &ConversationListModel::checkDay);
    m_today = now().date();
    scheduleDayCheck();
    m_locale = container.read(localeProvider).state();
    m_marks = container.read(manualUnreadMarksProvider).state();
    m_activeId = activeConversationId();
    m_rows = container.read(conversationListProvider).state().conversations;
    m_listSubscription =
        container.listen(conversationListProvider,
                         [this](const ConversationListState&, const ConversationListState& next) {
                             follow(next.conversations);
                         });
    m_marksSubscription =
        container.listen(manualUnreadMarksProvider,
                         [this](const QSet<QString>& previous, const QSet<QString>& next) {
                             marksChanged(previous, next);
                         });
    m_activeSubscription = container.listen(activeChatProvider, [this] {
        const QString next = activeConversationId();
        if (next != m_activeId) {
            const QSet<QString> affected{m_activeId, next};
            m_activeId = next;
            changeRowsOf(affected, SelectedRole);
        }
    });
    m_localeSubscription = container.listen(localeProvider, [this] {
        m_locale = m_container.read(localeProvider).state();
        if (!m_rows.isEmpty()) {
            Q_EMIT dataChanged(index(0), index(count() - 1), {PreviewRole, TimeTextRole});
        }
    });
}

int ConversationListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : count();
}

ConversationPtr ConversationListModel::conversationAt(int row) const
{
    return row >= 0 && row < m_rows.size() ? m_rows.at(row) : nullptr;
}

QVariant ConversationListModel::data(const QModelIndex& index, int role) const
{
    const ConversationPtr record = conversationAt(index.row());
    if (!index.isValid() || !record) {
        return {};
    }
    switch (role) {
    case ConversationIdRole:
        return record->conversationID;
    case TypeRole:
        return static_cast<int>(record->type);
    case IsGroupRole:
        return record->type == im::ConversationType::Group;
    case UserIdRole:
        return record->userID;
    case GroupIdRole:
        return record->groupID;
    case ShowNameRole:
        return record->showName;
    case FaceUrlRole:
        return record->faceUrl;
    case GroupTypeRole:
        return record->groupType;
    case PreviewRole:
        return buildConversationPreview(*record, lookupAppLocalizations(m_locale));
    case TimeTextRole:
        return formatConversationTime(lookupAppLocalizations(m_locale), m_locale.bcp47Name(),
                                      resolveConversationTimestamp(*record), now());
    case UnreadCountRole:
        return std::max(record->unreadCount, 0);
    case HasDraftRole:
        return !record->draftText.trimmed().isEmpty();
    case MutedRole:
        return record->recvOpt != 0;
    case PinnedRole:
        return record->isPinned;
    case SelectedRole:
        return !m_activeId.isEmpty() && record->conversationID == m_activeId;
    case MarkedUnreadRole:
        return m_marks.contains(record->conversationID);
    default:
        return {};
    }
}

QHash<int, QByteArray> ConversationListModel::roleNames() const
{
    return {
        {ConversationIdRole, "conversationId"},
        {TypeRole, "conversationType"},
        {IsGroupRole, "isGroup"},
        {UserIdRole, "userId"},
        {GroupIdRole, "groupId"},
        {ShowNameRole, "showName"},
        {FaceUrlRole, "faceUrl"},
        {GroupTypeRole, "groupType"},
        {PreviewRole, "preview"},
        {TimeTextRole, "timeText"},
        {UnreadCountRole, "unreadCount"},
        {HasDraftRole, "hasDraft"},
        {MutedRole, "muted"},
        {PinnedRole, "pinned"},
        {SelectedRole, "selected"},
        {MarkedUnreadRole, "markedUnread"},
    };
}

bool ConversationListModel::canFetchMore(const QModelIndex& parent) const
{
    const ConversationListState& state = m_container.read(conversationListProvider).state();
    return !parent.isValid() && state.hasMore && !state.isLoadingMore &&
           state.status == ConversationListStatus::ready;
}

void ConversationListModel::fetchMore(const QModelIndex& parent)
{
    if (!canFetchMore(parent)) {
        return;
    }
    [](ConversationListNotifier& list) -> QCoro::Task<void> {
        try {
            co_await list.loadMore();
        } catch (const std::exception& error) {
            AppLogger::e(QStringLiteral("Load more conversations failed"), error);
        }
    }(m_container.read(conversationListProvider));
}

void ConversationListModel::setFilter(RowFilter filter)
{
    m_filter = std::move(filter);
    refilter();
}

void ConversationListModel::refilter()
{
    follow(m_container.read(conversationListProvider).state().conversations);
}

QList<int> ConversationListModel::derivedRoles(const QList<int>&) const
{
    return {};
}

QList<ConversationPtr>
ConversationListModel::shownOf(const QList<ConversationPtr>& conversations) const
{
    if (!m_filter) {
        return conversations;
    }
    QList<ConversationPtr> shown;
    for (const ConversationPtr& conversation : conversations) {
        if (m_filter(*conversation)) {
            shown.append(conversation);
        }
    }
    return shown;
}

void ConversationListModel::follow(const QList<ConversationPtr>& conversations)
{
    const QList<ConversationPtr> next = shownOf(conversations);
    const qsizetype oldSize = m_rows.size();
    qsizetype prefix = 0;
    while (prefix < oldSize && prefix < next.size() && m_rows.at(prefix) == next.at(prefix)) {
        ++prefix;
    }
    qsizetype suffix = 0;
    while (suffix < oldSize - prefix && suffix < next.size() - prefix &&
           m_rows.at(oldSize - 1 - suffix) == next.at(next.size() - 1 - suffix)) {
        ++suffix;
    }
    const qsizetype oldEnd = oldSize - suffix;
    const qsizetype newEnd = next.size() - suffix;
    if (prefix == oldEnd && prefix == newEnd) {
        return;
    }
    if (prefix == oldEnd || prefix == newEnd || oldEnd - prefix > kLargeWindow ||
        newEnd - prefix > kLargeWindow) {
        replaceLargeWindow(prefix, oldEnd, next, newEnd);
    } else {
        followWindow(prefix, next.mid(prefix, newEnd - prefix), suffix);
    }
    if (m_rows.size() != oldSize) {
        Q_EMIT countChanged();
    }
}

void ConversationListModel::followWindow(qsizetype start, const QList<ConversationPtr>& window,
                                         qsizetype suffix)
{
    QSet<QString> kept;
    kept.reserve(window.size());
    for (const ConversationPtr& record : window) {
        kept.insert(record->conversationID);
    }
    for (qsizetype row = m_rows.size() - suffix - 1; row >= start; --row) {
        if (!kept.contains(m_rows.at(row)->conversationID)) {
            beginRemoveRows(QModelIndex(), static_cast<int>(row), static_cast<int>(row));
            m_rows.removeAt(row);
            endRemoveRows();
        }
    }
    for (qsizetype j = 0; j < window.size(); ++j) {
        const qsizetype row = start + j;
        const ConversationPtr& wanted = window.at(j);
        const qsizetype end = m_rows.size() - suffix;
        qsizetype found = -1;
        for (qsizetype k = row; k < end; ++k) {
            if (m_rows.at(k)->conversationID == wanted->conversationID) {
                found = k;
                break;
            }
        }
        if (found < 0) {
            beginInsertRows(QModelIndex(), static_cast<int>(row), static_cast<int>(row));
            m_rows.insert(row, wanted);
            endInsertRows();
            continue;
        }
        if (found != row) {
            beginMoveRows(QModelIndex(), static_cast<int>(found), static_cast<int>(found),
                          QModelIndex(), static_cast<int>(row));
            m_rows.move(found, row);
            endMoveRows();
        }
        replaceRow(row, wanted);
    }
    // Rows left over (a repeated id in the old list) go.
    const qsizetype leftoverEnd = m_rows.size() - suffix;
    const qsizetype leftoverStart = start + window.size();
    if (leftoverEnd > leftoverStart) {
        beginRemoveRows(QModelIndex(), static_cast<int>(leftoverStart),
                        static_cast<int>(leftoverEnd - 1));
        m_rows.remove(leftoverStart, leftoverEnd - leftoverStart);
        endRemoveRows();
    }
}

void ConversationListModel::replaceRow(qsizetype row, const ConversationPtr& record)
{
    const ConversationPtr before = m_rows.at(row);
    if (before == record) {
        return;
    }
    m_rows[row] = record;
    QList<int> roles = changedRoles(*before, *record);
    if (!roles.isEmpty()) {
        roles.append(derivedRoles(roles));
        Q_EMIT dataChanged(index(static_cast<int>(row)), index(static_cast<int>(row)), roles);
    }
}

void ConversationListModel::replaceLargeWindow(qsizetype start, qsizetype oldEnd,
                                               const QList<ConversationPtr>& next, qsizetype newEnd)
{
    if (start == oldEnd) {
        beginInsertRows(QModelIndex(), static_cast<int>(start), static_cast<int>(newEnd - 1));
        m_rows = next;
        endInsertRows();
        return;
    }
    if (start == newEnd) {
        beginRemoveRows(QModelIndex(), static_cast<int>(start), static_cast<int>(oldEnd - 1));
        m_rows = next;
        endRemoveRows();
        return;
    }
    if (moveOneRow(start, oldEnd, next)) {
        return;
    }
    bool sameOrder = oldEnd == newEnd;
    for (qsizetype row = start; sameOrder && row < oldEnd; ++row) {
        sameOrder = m_rows.at(row)->conversationID == next.at(row)->conversationID;
    }
    if (!sameOrder) {
        beginResetModel();
        m_rows = next;
        endResetModel();
        return;
    }
    for (qsizetype row = start; row < oldEnd; ++row) {
        replaceRow(row, next.at(row));
    }
}

bool ConversationListModel::moveOneRow(qsizetype start, qsizetype end,
                                       const QList<ConversationPtr>& next)
{
    if (next.size() != m_rows.size()) {
        return false;
    }
    const auto sameRows = [&](qsizetype from, qsizetype to, qsizetype shift) {
        for (qsizetype row = from; row < to; ++row) {
            if (m_rows.at(row) != next.at(row + shift)) {
                return false;
            }
        }
        return true;
    };
    // The last row of the stretch went up to its start, or its first row down to its end.
    if (next.at(start)->conversationID == m_rows.at(end - 1)->conversationID &&
        sameRows(start, end - 1, 1)) {
        beginMoveRows(QModelIndex(), static_cast<int>(end - 1), static_cast<int>(end - 1),
                      QModelIndex(), static_cast<int>(start));
        m_rows.move(end - 1, start);
        endMoveRows();
        replaceRow(start, next.at(start));
        return true;
    }
    if (next.at(end - 1)->conversationID == m_rows.at(start)->conversationID &&
        sameRows(start + 1, end, -1)) {
        beginMoveRows(QModelIndex(), static_cast<int>(start), static_cast<int>(start),
                      QModelIndex(), static_cast<int>(end));
        m_rows.move(start, end - 1);
        endMoveRows();
        replaceRow(end - 1, next.at(end - 1));
        return true;
    }
    return false;
}

void ConversationListModel::marksChanged(const QSet<QString>& previous, const QSet<QString>& next)
{
    m_marks = next;
    QSet<QString> affected = previous;
    affected.unite(next);
    affected.subtract(QSet<QString>(previous).intersect(next));
    changeRowsOf(affected, MarkedUnreadRole);
}

void ConversationListModel::changeRowsOf(const QSet<QString>& conversationIds, int role)
{
    if (conversationIds.isEmpty()) {
        return;
    }
    for (qsizetype row = 0; row < m_rows.size(); ++row) {
        if (conversationIds.contains(m_rows.at(row)->conversationID)) {
            Q_EMIT dataChanged(index(static_cast<int>(row)), index(static_cast<int>(row)), {role});
        }
    }
}

QDateTime ConversationListModel::now() const
{
    return QDateTime::fromMSecsSinceEpoch(m_clock.nowMs());
}

void ConversationListModel::scheduleDayCheck()
{
    const QDateTime current = now();
    const qint64 untilMidnight =
        current.msecsTo(QDateTime(current.date().addDays(1), QTime(0, 0))) + kPastMidnightMs;
    m_dayTimer.start(
        static_cast<int>(std::clamp<qint64>(untilMidnight, kDayCheckMinMs, kDayCheckMaxMs)));
}

void ConversationListModel::checkDay()
{
    const QDate today = now().date();
    if (today != m_today) {
        m_today = today;
        if (!m_rows.isEmpty()) {
            Q_EMIT dataChanged(index(0), index(count() - 1), {TimeTextRole});
        }
    }
    scheduleDayCheck();
}

QString ConversationListModel::activeConversationId() const
{
    const std::optional<ChatTarget>& active = m_container.read(activeChatProvider).state();
    return active ? active->conversationId() : QString();
}
