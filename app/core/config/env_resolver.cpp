/*
 * Looks a key up in three sources in a fixed order and stops at the first that has text. An empty
 * value counts as unset everywhere, so no source can blank out a later one.
 */
#include "core/config/env_resolver.h"

EnvResolver::EnvResolver(QHash<QString, QString> buildValues, ProcessEnvironment processEnvironment,
                         std::optional<QHash<QString, QString>> envFile)
    : m_buildValues(std::move(buildValues))
    , m_processEnvironment(std::move(processEnvironment))
    , m_envFile(std::move(envFile))
{}

QString EnvResolver::resolve(const QString& key, const QString& fallback) const
{
    if (const QString value = m_buildValues.value(key); !value.isEmpty()) {
        return value;
    }
    // An empty std::function would throw when called, so a resolver built without an environment
    // reader skips this source.
    if (m_processEnvironment) {
        if (const QString value = m_processEnvironment(key); !value.isEmpty()) {
            return value;
        }
    }
    if (m_envFile) {
        if (const QString value = m_envFile->value(key); !value.isEmpty()) {
            return value;
        }
    }
    return fallback;
}
