/*
 * Creates a registrar on the first request for a key and returns that same object afterwards;
 * registrars reach the messenger through the registry.
 */
#include "core/platform/plugin_registry.h"

PluginRegistrar::PluginRegistrar(PluginRegistry* registry, QString key)
    : m_registry(registry)
    , m_key(std::move(key))
{}

BinaryMessenger& PluginRegistrar::messenger() const
{
    return m_registry->messenger();
}

PluginRegistry::PluginRegistry(BinaryMessenger* messenger, QObject* parent)
    : QObject(parent)
    , m_messenger(messenger)
{}

PluginRegistry::~PluginRegistry() = default;

PluginRegistrar& PluginRegistry::registrarForPlugin(const QString& key)
{
    auto it = m_registrars.find(key);
    if (it == m_registrars.end()) {
        // The private constructor is open to this friend class, not to std::make_unique.
        it = m_registrars
                 .emplace(key, std::unique_ptr<PluginRegistrar>(new PluginRegistrar(this, key)))
                 .first;
        // The map sorts by key, so the order of requests is kept here.
        m_order.append(key);
    }
    return *it->second;
}

QStringList PluginRegistry::registrationOrder() const
{
    return m_order;
}
