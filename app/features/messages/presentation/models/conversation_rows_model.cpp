/*
 * Adds the display roles of a message tile to the conversation rows and narrows the rows by a
 * search query. Records and row moves come from the base class; the extra roles are worked out on
 * each data() call from the record and the display holders, so no title is cached here. Changes
 * therefore arrive on two paths: a changed record goes through derivedRoles(), a changed holder
 * through displayChanged(). The filter reads the same titles and remarks as the tiles, so a holder
 * change can alter which rows exist as well as what they show.
 */
#include "features/messages/presentation/models/conversation_rows_model.h"

#include "features/contacts/providers/contacts_notifier.h"
#include "features/conversation/models/chat_target.h"
#include "features/messages/providers/conversation_display_names_notifier.h"
#include "features/messages/providers/conversation_group_avatars_notifier.h"
#include "features/messages/providers/conversation_peer_profiles_notifier.h"
#include "features/messages/utils/conversation_chat_target.h"
#include "features/messages/utils/count_badge_text.h"

#include <QVariantMap>

#include <algorithm>

ConversationRowsModel::ConversationRowsModel(ProviderContainer& container, QObject* parent)
    : ConversationListModel(container, parent)
    , m_container(container)
{
    // One callback serves the four holders: nothing read from them is stored in this class, so
    // telling the view to ask again is enough.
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
    // The filter reads m_query through `this`, so the new text has to be stored before setFilter()
    // is called. " Anna " is kept as "anna"; adding one more space gives the same text and returns
    // above without filtering again.
    m_query = next;
    if (m_query.isEmpty()) {
        setFilter({});
    } else {
        setFilter(
            [this](const im::ConversationRecord& conversation) { return matches(conversation); });
    }
}

void ConversationRowsModel::displayChanged()
{
    // An empty model has no last row, and index(-1, 0) would be an invalid end for the range.
    // HasTargetRole is not announced because data() works it out from the record with an empty
    // title, not from these holders.
    if (rowCount() > 0) {
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, 0),
                           {TitleRole, AvatarUrlRole, GroupMembersRole});
    }
    if (!m_query.isEmpty()) {
        refilter();
    }
}

QList<int> ConversationRowsModel::derivedRoles(const QList<int>& changed) const
{
    QList<int> derived;
    const auto any = [&changed](std::initializer_list<int> roles) {
        return std::any_of(roles.begin(), roles.end(),
                           [&changed](int role) { return changed.contains(role); });
    };
    // A role that data() computes from a record field has to be listed under that field's role, or
    // the view keeps the old value when the record changes. For example, an unread count going
    // from 0 to 2 changes UnreadCountRole, and the next block adds the badge text and the dot.
    if (any({TypeRole, UserIdRole, GroupIdRole, ShowNameRole, FaceUrlRole})) {
        derived.append({TitleRole, AvatarUrlRole, GroupMembersRole, HasTargetRole});
    }
    if (any({UnreadCountRole, MutedRole})) {
        derived.append({UnreadBadgeTextRole, AvatarDotRole});
    }
    return derived;
}

QString ConversationRowsModel::resolvedTitle(const im::ConversationRecord& conversation) const
{
    if (conversation.type == im::ConversationType::Group) {
        return m_container.read(conversationDisplayNamesProvider).titleFor(conversation);
    }
    return m_container.read(conversationPeerProfilesProvider).titleFor(conversation);
}

std::optional<QString>
ConversationRowsModel::remarkOf(const im::ConversationRecord& conversation) const
{
    if (conversation.type != im::ConversationType::C2c) {
        return std::nullopt;
    }
    return m_container.read(contactsProvider)
        .state()
        .remarkForUserId(conversation.userID.trimmed());
}

QString ConversationRowsModel::tileTitle(const im::ConversationRecord& conversation) const
{
    if (std::optional<QString> remark = remarkOf(conversation)) {
        return *remark;
    }
    return resolvedTitle(conversation);
}

std::optional<ChatTarget>
ConversationRowsModel::targetOf(const im::ConversationRecord& conversation) const
{
    return toChatTarget(conversation, resolvedTitle(conversation));
}

std::optional<ChatTarget> ConversationRowsModel::targetAt(int row) const
{
    const ConversationPtr record = conversationAt(row);
    return record ? targetOf(*record) : std::nullopt;
}

bool ConversationRowsModel::matches(const im::ConversationRecord& conversation) const
{
    // Each title is looked up and lower-cased once per keystroke.
    if (resolvedTitle(conversation).toLower().contains(m_query)) {
        return true;
    }
    // With the resolved title "Robert" and the remark "Bobby", the query "rob" is accepted above
    // and "bobb" here.
    const std::optional<QString> remark = remarkOf(conversation);
    return remark && remark->toLower().contains(m_query);
}

QVariant ConversationRowsModel::data(const QModelIndex& index, int role) const
{
    // TitleRole directly follows the last role of the base, so one comparison separates the two
    // sets, and Qt's built-in roles also go to the base. A base role added after MarkedUnreadRole
    // would get the same number as TitleRole.
    if (role < TitleRole) {
        return ConversationListModel::data(index, role);
    }
    const ConversationPtr record = conversationAt(index.row());
    if (!index.isValid() || !record) {
        return {};
    }
    const bool muted = record->recvOpt != 0;
    // A negative count is treated as 0, so it yields neither a badge nor a dot.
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
        // Only the presence of a target matters here, so no title is looked up.
        return toChatTarget(*record, QString()).has_value();
    case UnreadBadgeTextRole:
        // Badge and dot exclude each other: 5 unread messages give a count badge on an unmuted
        // conversation, and only the dot on a muted one.
        return !muted && unread > 0 ? countBadgeText(unread) : QString();
    case AvatarDotRole:
        return muted && unread > 0;
    default:
        return {};
    }
}

QHash<int, QByteArray> ConversationRowsModel::roleNames() const
{
    QHash<int, QByteArray> names = ConversationListModel::roleNames();
    names.insert(TitleRole, "title");
    names.insert(AvatarUrlRole, "avatarUrl");
    names.insert(GroupMembersRole, "groupMembers");
    names.insert(HasTargetRole, "hasTarget");
    names.insert(UnreadBadgeTextRole, "unreadBadgeText");
    names.insert(AvatarDotRole, "avatarDot");
    return names;
}
