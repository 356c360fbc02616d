#include "features/messages/presentation/models/conversation_rows_model.h"

#include "features/chat/models/chat_target.h"
#include "features/contacts/providers/contacts_notifier.h"
#include "features/messages/providers/conversation_display_names_notifier.h"
#include "features/messages/providers/conversation_group_avatars_notifier.h"
#include "features/messages/providers/conversation_peer_profiles_notifier.h"
#include "features/messages/utils/conversation_chat_target.h"
#include "features/messages/utils/count_badge_text.h"

#include <QVariantMap>

ConversationRowsModel::ConversationRowsModel(ProviderContainer& container, QObject* parent)
    : QSortFilterProxyModel(parent)
    , m_container(container)
    , m_list(container)
{
    setSourceModel(&m_list);
    setDynamicSortFilter(true);
    connect(this, &QAbstractItemModel::rowsInserted, this, &ConversationRowsModel::countChanged);
    connect(this, &QAbstractItemModel::rowsRemoved, this, &ConversationRowsModel::countChanged);
    connect(this, &QAbstractItemModel::modelReset, this, &ConversationRowsModel::countChanged);
    connect(this, &QAbstractItemModel::layoutChanged, this, &ConversationRowsModel::countChanged);
    connect(&m_list, &QAbstractItemModel::dataChanged, this,
            &ConversationRowsModel::recordsChanged);
    const auto follow = [this] { displayChanged(); };
    m_titles = container.listen(conversationDisplayNamesProvider, follow);
    m_profiles = container.listen(conversationPeerProfilesProvider, follow);
    m_members = container.listen(conversationGroupAvatarsProvider, follow);
    m_contacts = container.listen(contactsProvider, follow);
}

void ConversationRowsModel::setQuery(const QString& query)
{
    const QString next = query.trimmed().toLower();
    if (next == m_query) {
        return;
    }
    m_query = next;
    invalidateFilter();
    Q_EMIT countChanged();
}

void ConversationRowsModel::displayChanged()
{
    if (rowCount() > 0) {
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, 0),
                           {TitleRole, AvatarUrlRole, GroupMembersRole});
    }
    if (!m_query.isEmpty()) {
        invalidateFilter();
        Q_EMIT countChanged();
    }
}

void ConversationRowsModel::recordsChanged(const QModelIndex& topLeft,
                                           const QModelIndex& bottomRight)
{
    int first = -1;
    int last = -1;
    for (int row = topLeft.row(); row <= bottomRight.row(); ++row) {
        const int shown = mapFromSource(m_list.index(row)).row();
        if (shown >= 0) {
            first = first < 0 ? shown : std::min(first, shown);
            last = std::max(last, shown);
        }
    }
    if (first >= 0) {
        Q_EMIT dataChanged(index(first, 0), index(last, 0),
                           {TitleRole, AvatarUrlRole, GroupMembersRole, HasTargetRole,
                            UnreadBadgeTextRole, AvatarDotRole});
    }
}

ConversationPtr ConversationRowsModel::conversationAt(int row) const
{
    if (row < 0 || row >= rowCount()) {
        return nullptr;
    }
    return m_list.conversationAt(mapToSource(index(row, 0)).row());
}

QString ConversationRowsModel::resolvedTitle(const im::ConversationRecord& conversation) const
{
    if (conversation.type == im::ConversationType::Group) {
        return m_container.read(conversationDisplayNamesProvider).titleFor(conversation);
    }
    return m_container.read(conversationPeerProfilesProvider).titleFor(conversation);
}

QString ConversationRowsModel::tileTitle(const im::ConversationRecord& conversation) const
{
    if (conversation.type == im::ConversationType::C2c) {
        const std::optional<QString> remark = m_container.read(contactsProvider)
                                                  .state()
                                                  .remarkForUserId(conversation.userID.trimmed());
        if (remark) {
            return *remark;
        }
    }
    return resolvedTitle(conversation);
}

std::optional<ChatTarget> ConversationRowsModel::targetAt(int row) const
{
    const ConversationPtr record = conversationAt(row);
    return record ? toChatTarget(*record, resolvedTitle(*record)) : std::nullopt;
}

bool ConversationRowsModel::filterAcceptsRow(int sourceRow, const QModelIndex&) const
{
    if (m_query.isEmpty()) {
        return true;
    }
    const ConversationPtr record = m_list.conversationAt(sourceRow);
    if (!record) {
        return false;
    }
    return tileTitle(*record).toLower().contains(m_query) ||
           resolvedTitle(*record).toLower().contains(m_query);
}

QVariant ConversationRowsModel::data(const QModelIndex& index, int role) const
{
    if (role < TitleRole) {
        return QSortFilterProxyModel::data(index, role);
    }
    const ConversationPtr record = conversationAt(index.row());
    if (!index.isValid() || !record) {
        return {};
    }
    const bool muted = record->recvOpt != 0;
    const int unread = std::max(record->unreadCount, 0);
    switch (role) {
    case TitleRole:
        return tileTitle(*record);
    case AvatarUrlRole:
        if (record->type == im::ConversationType::C2c) {
            return m_container.read(conversationPeerProfilesProvider)
                .faceUrlFor(*record)
                .value_or(QString());
        }
        return record->faceUrl;
    case GroupMembersRole: {
        QVariantList members;
        if (record->type == im::ConversationType::Group) {
            for (const GroupMemberInfo& member :
                 m_container.read(conversationGroupAvatarsProvider).membersFor(*record)) {
                members.append(QVariantMap{{QStringLiteral("displayName"), member.displayName},
                                           {QStringLiteral("faceUrl"), member.faceUrlOrEmpty()}});
            }
        }
        return members;
    }
    case HasTargetRole:
        return toChatTarget(*record, QString()).has_value();
    case UnreadBadgeTextRole:
        return !muted && unread > 0 ? countBadgeText(unread) : QString();
    case AvatarDotRole:
        return muted && unread > 0;
    default:
        return {};
    }
}

QHash<int, QByteArray> ConversationRowsModel::roleNames() const
{
    QHash<int, QByteArray> names = m_list.roleNames();
    names.insert(TitleRole, "title");
    names.insert(AvatarUrlRole, "avatarUrl");
    names.insert(GroupMembersRole, "groupMembers");
    names.insert(HasTargetRole, "hasTarget");
    names.insert(UnreadBadgeTextRole, "unreadBadgeText");
    names.insert(AvatarDotRole, "avatarDot");
    return names;
}
