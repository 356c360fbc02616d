#pragma once

#include "im/group_records.h"
#include "im/im_enums.h"
#include "im/im_result.h"
#include "im/listeners.h"

#include <QFuture>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTextBoundaryFinder>

namespace im {

inline constexpr int kMaxGroupInfoIds = 50;
inline constexpr int kMaxGroupNameBytes = 4096;
// One invitation or removal names at most this many users; a group starts with at most
// kMaxInitialGroupMembers besides its owner.
inline constexpr int kMaxGroupMemberIds = 100;
inline constexpr int kMaxInitialGroupMembers = 500;
// A group name is at most this many user-perceived characters, counted after trimming, the same
// for the service and for every client that lets a user type one.
inline constexpr int kMaxGroupNameCharacters = 30;

// The user-perceived characters (grapheme clusters) of a text: an emoji, a flag or a letter
// with its accent counts once.
inline int userPerceivedLength(const QString& text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    while (finder.toNextBoundary() > 0) {
        ++count;
    }
    return count;
}

inline bool isGroupNameWithinLimit(const QString& name)
{
    return userPerceivedLength(name.trimmed()) <= kMaxGroupNameCharacters;
}

class GroupManager {
public:
    virtual ~GroupManager() = default;

    // Answers the new group's id.
    virtual QFuture<ImResult<QString>> createGroup(const CreateGroupParams& params) = 0;
    virtual QFuture<ImResult<QList<GroupInfoResult>>>
    fetchGroupsInfo(const QStringList& groupIds) = 0;
    virtual QFuture<ImResult<void>> updateGroupInfo(const GroupInfoUpdate& update) = 0;
    // "0" starts; the page's nextSeq is "0" after the last page.
    virtual QFuture<ImResult<GroupMemberPage>>
    fetchGroupMembers(const QString& groupId, MemberFilter filter, const QString& nextSeq) = 0;
    virtual QFuture<ImResult<QList<MemberOperationResult>>>
    inviteToGroup(const QString& groupId, const QStringList& userIds) = 0;
    virtual QFuture<ImResult<QList<MemberOperationResult>>>
    removeFromGroup(const QString& groupId, const QStringList& userIds) = 0;

    virtual void addGroupListener(GroupListener* listener) = 0;
    virtual void removeGroupListener(GroupListener* listener) = 0;
};

} // namespace im
