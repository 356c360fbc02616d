#pragma once

#include "bridges/sqlite_preference_store.h"

#include <QTemporaryDir>

#include <memory>

// The real preference store in a temporary directory that is removed with this object.
class TempPreferenceStore {
public:
    TempPreferenceStore();

    SqlitePreferenceStore& store() { return *m_store; }
    SqlitePreferenceStore* operator->() { return m_store.get(); }
    QString path() const;
    const QTemporaryDir& directory() const { return m_directory; }

    // Closes the store and opens its file again, as the next run of the program would.
    SqlitePreferenceStore& reopen();

private:
    QTemporaryDir m_directory;
    std::unique_ptr<SqlitePreferenceStore> m_store;
};
