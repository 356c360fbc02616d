#pragma once

#include "localserver/accounts/user_record.h"

#include <QObject>
#include <QString>

#include <optional>

namespace localserver {

class ServerContext;

// The users table. Other areas find it in the service registry (`find<UserStore>()`) to read
// profiles, and follow its signals: the IM service creates a user's IM account on `userCreated`
// and mirrors nickname and face URL on `profileChanged`.
class UserStore : public QObject {
    Q_OBJECT

public:
    explicit UserStore(ServerContext& context, QObject* parent = nullptr);

    std::optional<UserRecord> findById(const QString& id);
    std::optional<UserRecord> findByPhone(const QString& phone);
    bool exists(const QString& id);

    // Inserts the user with a new id ("u" + 7 digits) when `user.id` is empty; answers the stored
    // record. Emits userCreated.
    UserRecord create(UserRecord user);
    // Writes every profile column of `user` (not id, phone or password). Emits profileChanged.
    UserRecord updateProfile(const UserRecord& user);
    void setPasswordHash(const QString& userId, const QString& passwordHash);

Q_SIGNALS:
    void userCreated(const QString& userId);
    void profileChanged(const QString& userId);

private:
    QString newUserId();

    ServerContext& m_context;
};

} // namespace localserver
