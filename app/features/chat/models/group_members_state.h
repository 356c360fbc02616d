#pragma once

#include "features/conversation/models/group_member_info.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariantList>

#include <optional>

// One change of a GroupMembersState: an absent value keeps the field; `clearError` drops the
// error key (and wins over a key given in the same change).
struct GroupMembersStateChange {
    std::optional<QList<GroupMemberInfo>> members = std::nullopt;
    std::optional<bool> isLoading = std::nullopt;
    std::optional<bool> isMutating = std::nullopt;
    std::optional<QString> errorKey = std::nullopt;
    std::optional<bool> hasMore = std::nullopt;
    std::optional<QDateTime> lastFetchedAt = std::nullopt;
    bool clearError = false;
};

// The members of one work group as far as they were loaded, and what is running on them.
class GroupMembersState {
    Q_GADGET
    Q_PROPERTY(bool isLoading MEMBER isLoading CONSTANT)
    Q_PROPERTY(bool isMutating MEMBER isMutating CONSTANT)
    Q_PROPERTY(QString errorKey READ errorKeyOrEmpty CONSTANT)
    Q_PROPERTY(bool hasMore MEMBER hasMore CONSTANT)
    Q_PROPERTY(int totalCount READ totalCount CONSTANT)
    // Each loaded member as a GroupMemberInfo, in the list's order.
    Q_PROPERTY(QVariantList members READ membersForView CONSTANT)

public:
    // In the IM service's order.
    QList<GroupMemberInfo> members;
    // A load is running, or none has run yet.
    bool isLoading = true;
    // An invitation or a removal is running.
    bool isMutating = false;
    std::optional<QString> errorKey;
    // Only the first page is loaded and the service has more.
    bool hasMore = false;
    // Local time of the last successful load.
    std::optional<QDateTime> lastFetchedAt;

    GroupMembersState copyWith(GroupMembersStateChange change) const;

    // The first loaded member with that id.
    std::optional<GroupMemberInfo> memberById(const QString& userId) const;
    int totalCount() const { return static_cast<int>(members.size()); }
    // Whether the loaded member with that id owns the group; false for no or an empty id and
    // for a user who is not loaded.
    Q_INVOKABLE bool isOwner(const QString& userId) const;

    QString errorKeyOrEmpty() const { return errorKey.value_or(QString()); }
    QVariantList membersForView() const;

    friend bool operator==(const GroupMembersState&, const GroupMembersState&) = default;
};

Q_DECLARE_METATYPE(GroupMembersState)
