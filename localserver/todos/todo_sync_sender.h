#pragma once

#include <QString>

namespace localserver {

struct TodoRecord;

namespace im {
class ImAdmin;
}

// Tells a group that one of its to-dos changed: a "varmesh.group_todo" custom message from the
// backend's own IM account, which the IM service marks as sent by the service, so no member can
// forge one.
class TodoSyncSender {
public:
    // What an answer reports: the IM message's id, or why there is none.
    struct Outcome {
        QString messageId;
        QString error;
    };

    void setAdmin(im::ImAdmin* admin) { m_admin = admin; }

    // `action` is "created", "completed" or "deleted"; the event carries the whole to-do.
    Outcome send(const QString& groupId, const QString& action, const TodoRecord& todo,
                 const QString& operatorUserId, const QString& operatorName);

private:
    im::ImAdmin* m_admin = nullptr;
};

} // namespace localserver
