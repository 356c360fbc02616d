#pragma once

#include "core/platform/secure_store.h"

class PluginRegistrar;

// The secure store on the system's credential store through QtKeychain (the Secret Service on
// Linux). Secrets never fall back to a file in clear text: when the credential store cannot be
// reached every call fails.
class KeychainSecureStore final : public SecureStore {
public:
    static inline const QString kDefaultService = QStringLiteral("Varmesh");

    // `service` names this program's entries in the credential store.
    explicit KeychainSecureStore(QString service = kDefaultService);

    const QString& service() const { return m_service; }

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<void> write(QString key, QString value) override;
    QCoro::Task<void> remove(QString key) override;

private:
    QString m_service;
};

// Publishes the store under SecureStore; registration key BridgeKeys::secureStore.
void registerSecureStoreBridge(PluginRegistrar& registrar);
