#pragma once

#include <QHash>
#include <QString>

#include <functional>
#include <optional>

// Reads the process environment; tests give their own.
using ProcessEnvironment = std::function<QString(const QString& name)>;

// The value of a configuration key from its sources; the first non-empty value wins: the
// build-time value, the process environment variable of that name, the entry of the environment
// file (when the file was loaded), then the fallback.
class EnvResolver final {
public:
    EnvResolver(QHash<QString, QString> buildValues, ProcessEnvironment processEnvironment,
                std::optional<QHash<QString, QString>> envFile);

    QString resolve(const QString& key, const QString& fallback) const;

private:
    QHash<QString, QString> m_buildValues;
    ProcessEnvironment m_processEnvironment;
    std::optional<QHash<QString, QString>> m_envFile;
};
