/*
 * Feeds the member picker: it filters a group's members by the query, leaves out the user's own
 * entry and shows the rest as a list model. Setting the group subscribes to that group's members
 * provider; each change there, and each new query or own id, runs refresh(), which builds the
 * wanted list and hands it to the model. The model turns the difference into single row signals,
 * so a view keeps the rows that stay. Loading and error are read from the provider on demand, not
 * stored here.
 */
#include "chat_mention_picker_state.h"

#include "app_engine.h"
#include "core/l10n/app_localizations.h"
#include "core/l10n/locale_notifier.h"
#include "features/chat/providers/group_members_notifier.h"

#include <QPointer>

int ChatMentionMemberModel::rowCount(const QModelIndex& parent) const
{
    // The list is flat: a row has no children, so a valid parent has 0 rows.
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

QVariant ChatMentionMemberModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid)) {
        return {};
    }
    const GroupMemberInfo& member = m_rows.at(index.row());
    switch (role) {
    case UserIdRole:
        return member.userId;
    case DisplayNameRole:
        return member.displayName;
    default:
        return {};
    }
}

QHash<int, QByteArray> ChatMentionMemberModel::roleNames() const
{
    return {{UserIdRole, "userId"}, {DisplayNameRole, "displayName"}};
}

void ChatMentionMemberModel::setMembers(const QList<GroupMemberInfo>& members)
{
    // Walks both lists together: rows that are no longer wanted go, new ones come in where they
    // belong, and a row that stays but changed announces its change.
    qsizetype row = 0;
    // row and next advance only together, so the rows before them already equal the wanted ones.
    // From A, B, C to A, C: A matches, B is not found ahead and goes, C matches.
    qsizetype next = 0;
    while (row < m_rows.size() || next < members.size()) {
        if (row < m_rows.size() && next < members.size() &&
            m_rows.at(row).userId == members.at(next).userId) {
            if (!(m_rows.at(row) == members.at(next))) {
                m_rows[row] = members.at(next);
                Q_EMIT dataChanged(index(static_cast<int>(row)), index(static_cast<int>(row)));
            }
            ++row;
            ++next;
            continue;
        }
        // Searches only the members not yet placed. A row found further on is kept for now and the
        // wanted member goes in before it. From A, B to B, A: B is inserted first, A then matches,
        // and the old B at the end is removed.
        const bool stillWanted =
            row < m_rows.size() &&
            std::any_of(members.cbegin() + next, members.cend(), [&](const GroupMemberInfo& m) {
                return m.userId == m_rows.at(row).userId;
            });
        if (row < m_rows.size() && !stillWanted) {
            beginRemoveRows({}, static_cast<int>(row), static_cast<int>(row));
            m_rows.removeAt(row);
            endRemoveRows();
            continue;
        }
        // Reached only while a wanted member is left: once they run out, no remaining row is still
        // wanted and the branch above removes it.
        beginInsertRows({}, static_cast<int>(row), static_cast<int>(row));
        m_rows.insert(row, members.at(next));
        endInsertRows();
        ++row;
        ++next;
    }
}

ChatMentionPickerState::ChatMentionPickerState(QObject* parent)
    : QObject(parent)
{}

void ChatMentionPickerState::setGroupId(const QString& groupId)
{
    if (groupId != m_groupId) {
        m_groupId = groupId;
        // Ends the old group's subscription first, because attach() returns early for an empty id
        // and would leave it running.
        m_subscription = {};
        Q_EMIT inputsChanged();
        attach();
    }
}

void ChatMentionPickerState::setSelfUserId(const QString& userId)
{
    if (userId != m_selfUserId) {
        m_selfUserId = userId;
        Q_EMIT inputsChanged();
        refresh();
    }
}

void ChatMentionPickerState::setQuery(const QString& query)
{
    // The query is kept in lower case for refresh(), so a change of case alone ("An" to "an")
    // neither signals nor filters again.
    const QString lower = query.toLower();
    if (lower != m_query) {
        m_query = lower;
        Q_EMIT queryChanged();
        refresh();
    }
}

void ChatMentionPickerState::attach()
{
    if (m_groupId.isEmpty()) {
        return;
    }
    if (!m_container) {
        AppEngine* engine = AppEngine::of(this);
        if (!engine) {
            return;
        }
        m_container = &engine->container();
    }
    // The subscription is for later changes; the refresh after it shows the members the provider
    // holds already.
    m_subscription = m_container->listen(groupMembersProvider(m_groupId), [this] {
        refresh();
        Q_EMIT membersChanged();
    });
    refresh();
    Q_EMIT membersChanged();
}

void ChatMentionPickerState::refresh()
{
    if (!m_container || m_groupId.isEmpty()) {
        return;
    }
    QList<GroupMemberInfo> shown;
    for (const GroupMemberInfo& member :
         m_container->read(groupMembersProvider(m_groupId)).state().members) {
        // An empty own id hides nobody.
        if (!m_selfUserId.isEmpty() && member.userId == m_selfUserId) {
            continue;
        }
        if (m_query.isEmpty() || member.displayName.toLower().contains(m_query) ||
            member.userId.toLower().contains(m_query)) {
            shown.append(member);
        }
    }
    m_model.setMembers(shown);
}

bool ChatMentionPickerState::loading() const
{
    return m_container && !m_groupId.isEmpty() &&
           m_container->read(groupMembersProvider(m_groupId)).state().isLoading;
}

QString ChatMentionPickerState::errorText() const
{
    if (!m_container || m_groupId.isEmpty()) {
        return {};
    }
    const std::optional<QString>& key =
        m_container->read(groupMembersProvider(m_groupId)).state().errorKey;
    return key ? lookupAppLocalizations(m_container->read(localeProvider).state())
                     .errorMessage(*key)
               : QString();
}

void ChatMentionPickerState::loadAll()
{
    // Attaches again, as the engine may not have been found when the group was set.
    attach();
    if (!m_container || m_groupId.isEmpty()) {
        return;
    }
    // The notifier is passed as a parameter, not captured: parameters are copied into the
    // coroutine's frame, while captures would die with this temporary lambda at the first
    // suspension.
    [](QPointer<GroupMembersNotifier> holder) -> QCoro::Task<void> {
        co_await holder->loadAll();
    }(&m_container->read(groupMembersProvider(m_groupId)));
}

QString ChatMentionPickerState::userIdAt(int row) const
{
    return row >= 0 && row < m_model.members().size() ? m_model.members().at(row).userId
                                                      : QString();
}
