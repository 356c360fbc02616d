#pragma once

#include <QCoroTask>
#include <QString>

#include <optional>
#include <stdexcept>

// The system's credential store could not be read or changed (locked, absent, refused).
class SecureStoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Secrets of this program (tokens), kept by the system's secure credential store.
class SecureStore {
public:
    virtual ~SecureStore() = default;

    // nullopt when no entry exists; throws SecureStoreError when the store fails.
    virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
    // Throws SecureStoreError when the store fails.
    virtual QCoro::Task<void> write(QString key, QString value) = 0;
    // Removing an absent entry succeeds; throws SecureStoreError when the store fails.
    virtual QCoro::Task<void> remove(QString key) = 0;
};
