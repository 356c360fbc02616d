/*
 * Serves the store's coroutines from a hash without suspending. Each checks the failing switch
 * before it touches the entries.
 */
#include "support/in_memory_secure_store.h"

QCoro::Task<std::optional<QString>> InMemorySecureStore::read(QString key) {
    failIfSwitchedOn();
    const auto it = m_entries.constFind(key);
    // A missing key gives nullopt, while a stored empty string comes back as a value.
    co_return it == m_entries.constEnd() ? std::nullopt : std::optional<QString>(*it);
}

QCoro::Task<void> InMemorySecureStore::write(QString key, QString value) {
    failIfSwitchedOn();
    m_entries.insert(key, value);
    co_return;
}

QCoro::Task<void> InMemorySecureStore::remove(QString key) {
    failIfSwitchedOn();
    m_entries.remove(key);
    co_return;
}

void InMemorySecureStore::failIfSwitchedOn() const {
    if (m_failing) {
        // Thrown inside a coroutine, so the caller meets it on awaiting the task.
        throw SecureStoreError("The secure store is unavailable");
    }
}
