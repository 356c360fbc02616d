#pragma once

#include "core/platform/binary_messenger.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <typeindex>

class PluginRegistry;

// What one platform plug-in gets from the registry: the messenger for channels of its own and
// a place to publish the bridge objects it implements.
class PluginRegistrar final {
public:
    const QString& key() const { return m_key; }
    BinaryMessenger& messenger() const;

    // Publishes `bridge` under its interface type; the registry owns it from now on. A later
    // publication under the same interface replaces the earlier one.
    template <class Interface> void publish(std::unique_ptr<Interface> bridge);

private:
    friend class PluginRegistry;
    PluginRegistrar(PluginRegistry* registry, QString key);

    PluginRegistry* m_registry;
    QString m_key;
};

// Hands out one registrar per plug-in key and keeps the bridges the plug-ins published.
class PluginRegistry final : public QObject {
    Q_OBJECT

public:
    explicit PluginRegistry(BinaryMessenger* messenger, QObject* parent = nullptr);
    ~PluginRegistry() override;

    // The same registrar for the same key, for the registry's whole life.
    PluginRegistrar& registrarForPlugin(const QString& key);

    // The bridge published under `Interface`, or nullptr.
    template <class Interface> Interface* bridge() const;

    // The keys in the order their registrars were first requested.
    QStringList registrationOrder() const;

    BinaryMessenger& messenger() const { return *m_messenger; }

private:
    friend class PluginRegistrar;
    BinaryMessenger* m_messenger;
    std::map<QString, std::unique_ptr<PluginRegistrar>> m_registrars;
    QStringList m_order;
    std::map<std::type_index, std::shared_ptr<void>> m_bridges;
};

template <class Interface> void PluginRegistrar::publish(std::unique_ptr<Interface> bridge)
{
    m_registry->m_bridges[std::type_index(typeid(Interface))] =
        std::shared_ptr<Interface>(std::move(bridge));
}

template <class Interface> Interface* PluginRegistry::bridge() const
{
    const auto it = m_bridges.find(std::type_index(typeid(Interface)));
    return it == m_bridges.end() ? nullptr : static_cast<Interface*>(it->second.get());
}
