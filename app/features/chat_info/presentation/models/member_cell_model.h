#pragma once

#include "features/chat/models/group_members_state.h"
#include "features/contacts/models/contacts_state.h"
#include "features/conversation/models/group_member_info.h"
#include "shared/models/keyed_list_model.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

// One cell of a member grid: a member, or the "Add" or "Remove" action after them.
struct MemberCell {
    enum Kind { Member, Add, Remove };

    QString key;
    Kind kind = Member;
    QString userId;
    // The friend remark when there is one, else the member's display name.
    QString name;
    QString faceUrl;
    int memberIndex = -1;

    bool operator==(const MemberCell& other) const = default;
};

// The cells of a member grid, following the member list by user id: a new remark or a member who
// came or went changes only their own cell.
class MemberCellModel final : public KeyedListModel<MemberCell> {
    Q_OBJECT

public:
    enum Role { KindRole = Qt::UserRole + 1, UserIdRole, NameRole, FaceUrlRole };
    Q_ENUM(Role)

    using RemarkLookup = std::function<std::optional<QString>(const QString& userId)>;

    explicit MemberCellModel(QObject* parent = nullptr);

    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The first `cap` members (all without one), then "Add", then "Remove" when `canRemove`.
    static QList<MemberCell> cells(const QList<GroupMemberInfo>& members,
                                   const RemarkLookup& remarkFor, std::optional<int> cap,
                                   bool canRemove);
    // The cells of a group's loaded members with the friends' remarks; "Remove" when `self`
    // owns the group.
    static QList<MemberCell> cellsFor(const GroupMembersState& members,
                                      const ContactsState& contacts, const QString& self,
                                      std::optional<int> cap);
    // The name a member goes by here: a non-blank remark, else the group's display name.
    static QString shownName(const GroupMemberInfo& member, const RemarkLookup& remarkFor);

protected:
    const QString& keyOf(const MemberCell& cell) const override { return cell.key; }
    QList<int> changedRoles(const MemberCell& before, const MemberCell& after) const override;
};
