#pragma once

#include "core/state/notifier.h"
#include "core/state/provider.h"

#include <QCoroTask>
#include <QSet>
#include <QString>

class ManualUnreadMarkStorage;

// The conversations the signed-in user marked unread by hand. It belongs to the user's session:
// the marks of the session's user are restored once the holder is made, and a restore that
// finishes after the session ended finds nothing to write into.
class ManualUnreadMarksNotifier final : public Notifier<QSet<QString>> {
    Q_OBJECT

public:
    // Adds the id and saves the set for the current user; nothing for an empty or marked id. A
    // store failure passes to the caller with the set as it was.
    QCoro::Task<void> mark(QString conversationId);
    // Removes the id and saves the set; nothing when the id is not marked.
    QCoro::Task<void> unmark(QString conversationId);

protected:
    QSet<QString> build(Ref& ref) override;

private:
    QCoro::Task<void> restore(QString userId);
    // Shows `next` and saves it for the current user; a failed save shows `previous` again and
    // passes the failure on.
    QCoro::Task<void> apply(QSet<QString> previous, QSet<QString> next);

    ManualUnreadMarkStorage* m_storage = nullptr;
    QString m_userId;
};

extern const Provider<ManualUnreadMarksNotifier> manualUnreadMarksProvider;
