/*
 * Keeps a SQLite preference store on a file in a temporary directory, which must exist before
 * path() can name the file.
 */
#include "support/temp_preference_store.h"

TempPreferenceStore::TempPreferenceStore()
    : m_store(std::make_unique<SqlitePreferenceStore>(path())) {}

QString TempPreferenceStore::path() const {
    return m_directory.filePath(QStringLiteral("preferences.sqlite"));
}

SqlitePreferenceStore& TempPreferenceStore::reopen() {
    // The old store is destroyed before the second opens the same file, so references taken from
    // store() earlier are no longer valid.
    m_store.reset();
    m_store = std::make_unique<SqlitePreferenceStore>(path());
    return *m_store;
}
