#pragma once

#include "localserver/im/im_rows.h"
#include "localserver/im/transaction_cache.h"

#include <QList>
#include <QString>

#include <optional>

namespace localserver::im {

class ImSql;

// Groups and their members, current and removed.
class GroupStore {
public:
    explicit GroupStore(ImSql& sql);

    bool exists(const QString& groupId);
    std::optional<GroupRow> group(const QString& groupId);
    void insert(const GroupRow& group);
    void update(const GroupRow& group);

    std::optional<MemberRow> member(const QString& groupId, const QString& userId);
    // Owner first, then by join order.
    QList<MemberRow> currentMembers(const QString& groupId);
    int currentMemberCount(const QString& groupId);
    // Current and removed members.
    QList<MemberRow> allMembers(const QString& groupId);
    // Adds a member, or brings a removed one back with a new join point.
    void addMember(const MemberRow& member);
    void setRemoval(const QString& groupId, const QString& userId, qint64 removalSeq);
    void setNameCard(const QString& groupId, const QString& userId, const QString& nameCard);
    // Every membership of a user, removed ones included (they keep their history).
    QList<MemberRow> membershipsOf(const QString& userId);

private:
    ImSql& m_sql;
    TransactionCache<QString, std::optional<GroupRow>> m_groups;
};

} // namespace localserver::im
