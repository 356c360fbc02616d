#pragma once

#include "features/conversation/models/group_member_info.h"

#include <QList>
#include <QString>

// One page of a group's members and the IM service's cursor of the next page.
struct GroupMembersPageResult {
    QList<GroupMemberInfo> members;
    // "0" when the service gave none.
    QString nextSeq = QStringLiteral("0");

    bool hasMore() const { return !nextSeq.isEmpty() && nextSeq != QLatin1StringView("0"); }

    friend bool operator==(const GroupMembersPageResult&, const GroupMembersPageResult&) = default;
};
