#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace localserver {

class Database;
struct FileRecord;

// Who may use a conversation's files. Users come from the accounts area, groups, their members
// and the messages that carried a file from the IM service's tables in the same database.
class ConversationAccess {
public:
    // The pseudo-conversation of profile avatars, open to every signed-in user.
    static constexpr const char* kProfileConversation = "c2c_varmesh_profile";

    ConversationAccess(Database& database, std::function<bool(const QString&)> userExists);

    // Throws ApiError INVALID_CONVERSATION for an id that names no user, group or the profile
    // pseudo-conversation, FORBIDDEN for a group the caller is not a member of.
    void requireUsable(const QString& conversationId, const QString& userId);
    // The parties of the file's conversation (its uploader, the user a "c2c_" id names, the
    // present members of its group; anyone for avatars), and whoever was sent a message carrying
    // the file by someone who may read it (a forward keeps the uploader's conversation id). A
    // message of one's own, or one from someone who never had the file, grants nothing.
    bool mayDownload(const FileRecord& file, const QString& userId);

private:
    // How many users a chain of forwards is followed through, and how many senders of one
    // receiver are asked.
    static constexpr int kMaxHandOver = 64;

    bool isGroupMember(const QString& groupId, const QString& userId);
    bool isParty(const FileRecord& file, const QString& userId);
    // The others who sent `userId` (directly or in a group of theirs) a message naming the file.
    QStringList sendersToUser(const QString& fileId, const QString& userId);

    Database& m_database;
    std::function<bool(const QString&)> m_userExists;
};

} // namespace localserver
