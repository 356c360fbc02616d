#pragma once

#include "core/state/provider.h"

#include <QCoroTask>
#include <QSet>
#include <QString>

class PreferenceStore;

// The conversations a user marked unread by hand, under "manual_unread_marks:v1:" + user id as a
// sorted string list. Nothing is read or written for an empty user id.
class ManualUnreadMarkStorage final {
public:
    explicit ManualUnreadMarkStorage(PreferenceStore& preferences);

    static QString keyFor(const QString& userId);

    // The stored set; empty when nothing (or something unreadable) is stored.
    QCoro::Task<QSet<QString>> read(QString userId);
    // A store failure passes to the caller.
    QCoro::Task<void> save(QString userId, QSet<QString> marks);

private:
    PreferenceStore& m_preferences;
};

extern const Provider<ManualUnreadMarkStorage> manualUnreadMarkStorageProvider;
