#pragma once

#include <QString>

namespace localserver {

class Database;

// Who may see and change a conversation's to-dos: only the present members of a group, as the
// IM service's tables in the same database say.
class TodoAccess {
public:
    explicit TodoAccess(Database& database);

    // The group id of a "group_" conversation the user is a member of. Throws ApiError
    // NOT_GROUP_CONVERSATION for any other kind of id, CONVERSATION_NOT_FOUND for a group that
    // does not exist, FORBIDDEN for a group the user is not (or no longer) in.
    QString requireMember(const QString& conversationId, const QString& userId);

private:
    Database& m_database;
};

} // namespace localserver
