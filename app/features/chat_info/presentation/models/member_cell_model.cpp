/*
 * Turns a group's members into grid cells and serves them to QML by role. cellsFor() takes the
 * members, the friend remarks and the ownership from the states and passes them to cells(), which
 * names each member through shownName() and adds the action cells. The resulting list carries a
 * key per cell, and changedRoles() tells which roles differ between two versions of a cell.
 */
#include "features/chat_info/presentation/models/member_cell_model.h"

MemberCellModel::MemberCellModel(QObject* parent)
    : KeyedListModel(parent)
{}

QVariant MemberCellModel::data(const QModelIndex& index, int role) const
{
    const MemberCell* cell = at(index.row());
    if (!cell) {
        return {};
    }
    switch (role) {
    case KindRole:
        return static_cast<int>(cell->kind);
    case UserIdRole:
        return cell->userId;
    case NameRole:
        return cell->name;
    case FaceUrlRole:
        return cell->faceUrl;
    default:
        return {};
    }
}

QHash<int, QByteArray> MemberCellModel::roleNames() const
{
    return {{KindRole, "cellKind"},
            {UserIdRole, "userId"},
            {NameRole, "name"},
            {FaceUrlRole, "faceUrl"}};
}

QString MemberCellModel::shownName(const GroupMemberInfo& member, const RemarkLookup& remarkFor)
{
    // An empty lookup is allowed and means no remarks; calling an empty std::function would throw.
    if (remarkFor) {
        const std::optional<QString> remark = remarkFor(member.userId);
        // A remark of spaces only counts as none, and a used one loses its outer spaces: " Bo " is
        // shown as "Bo".
        if (remark && !remark->trimmed().isEmpty()) {
            return remark->trimmed();
        }
    }
    return member.displayName;
}

QList<MemberCell> MemberCellModel::cells(const QList<GroupMemberInfo>& members,
                                         const RemarkLookup& remarkFor, std::optional<int> cap,
                                         bool canRemove)
{
    // The cap limits members, not actions: with 10 members, a cap of 3 and canRemove set, the
    // result has 5 cells.
    const qsizetype count = cap ? std::min<qsizetype>(*cap, members.size()) : members.size();
    QList<MemberCell> result;
    result.reserve(count + 2);
    for (qsizetype i = 0; i < count; ++i) {
        const GroupMemberInfo& member = members.at(i);
        // A member listed twice keeps one cell per place.
        QString key = QStringLiteral("m:") + member.userId;
        // Members without an id would all get the key "m:", so the position is added: the one at
        // index 2 gets "m:#2".
        if (member.userId.isEmpty()) {
            key += u'#' + QString::number(i);
        }
        result.append(MemberCell{key, MemberCell::Member, member.userId,
                                 shownName(member, remarkFor), member.faceUrlOrEmpty(),
                                 static_cast<int>(i)});
    }
    // The action keys lack the "m:" prefix, so even a user whose id is "add" cannot clash with
    // them.
    result.append(MemberCell{QStringLiteral("add"), MemberCell::Add, {}, {}, {}, -1});
    if (canRemove) {
        result.append(MemberCell{QStringLiteral("remove"), MemberCell::Remove, {}, {}, {}, -1});
    }
    return result;
}

QList<MemberCell> MemberCellModel::cellsFor(const GroupMembersState& members,
                                            const ContactsState& contacts, const QString& self,
                                            std::optional<int> cap)
{
    // Capturing contacts by reference is fine because cells() uses the lookup only during this
    // call and does not store it.
    const RemarkLookup remarks = [&contacts](const QString& userId) {
        return contacts.remarkForUserId(userId);
    };
    return cells(members.members, remarks, cap, members.isOwner(self));
}

// No role exposes memberIndex, so a member who merely moved to another index adds nothing here. A
// new role in data() needs a comparison here as well.
QList<int> MemberCellModel::changedRoles(const MemberCell& before, const MemberCell& after) const
{
    QList<int> roles;
    if (before.name != after.name) {
        roles.append(NameRole);
    }
    if (before.faceUrl != after.faceUrl) {
        roles.append(FaceUrlRole);
    }
    if (before.userId != after.userId) {
        roles.append(UserIdRole);
    }
    if (before.kind != after.kind) {
        roles.append(KindRole);
    }
    return roles;
}
