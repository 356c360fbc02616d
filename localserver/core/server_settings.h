#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>
#include <stdexcept>

namespace localserver {

// A setting that is present but cannot be read as what its reader expects.
class SettingsError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The server's settings: the file "settings.json" in the data directory (a JSON object), with the
// command line on top. Server-wide settings have typed readers; each area reads its own keys
// through the generic readers (`integer`, `text`, `boolean`), which throw SettingsError on a value
// of the wrong type so that the server refuses to start instead of running on a guess.
//
// Command line:
//   --port N                 loopback port, 0 picks a free one            ("port", 8787)
//   --data-dir DIR           database and settings file, created if missing
//   --dev                    enables the development surface under /__dev/ ("dev")
//   --dev-key KEY            key of the development surface ("dev_key"; generated when empty)
//   --access-token-ttl S     access-token lifetime in seconds ("access_token_ttl_seconds", 600)
//   --refresh-token-ttl S    refresh-token lifetime in seconds ("refresh_token_ttl_seconds", 30
//   days)
//   --fixed-code CODE        every phone code is CODE; needs --dev ("fixed_phone_code")
//   --captcha-unavailable    every captcha check answers CAPTCHA_UNAVAILABLE
//   ("captcha_unavailable")
//   --set KEY=VALUE          any other setting; VALUE is read as JSON when it parses, else as text
//   --verbose                logs request and response bodies (masked)
class ServerSettings {
public:
    static constexpr quint16 kDefaultPort = 8787;
    static constexpr const char* kSettingsFileName = "settings.json";

    // Parses the program's arguments (the first is the program name) and reads the settings file.
    // Answers nothing and sets `error` when they cannot be used.
    static std::optional<ServerSettings> fromArguments(const QStringList& arguments,
                                                       QString* error);
    // Settings for an in-process server: the file in `dataDir` (when present) under `values`.
    static std::optional<ServerSettings> forDataDir(const QString& dataDir,
                                                    const QJsonObject& values, QString* error);

    QString dataDir() const { return m_dataDir; }
    QString databasePath() const;

    quint16 port() const;
    bool devMode() const;
    QString devKey() const;
    bool verbose() const;

    bool contains(const QString& key) const { return m_values.contains(key); }
    QJsonValue value(const QString& key) const { return m_values.value(key); }
    qint64 integer(const QString& key, qint64 fallback) const;
    QString text(const QString& key, const QString& fallback = {}) const;
    bool boolean(const QString& key, bool fallback) const;

    void set(const QString& key, const QJsonValue& value) { m_values.insert(key, value); }

private:
    ServerSettings(QString dataDir, QJsonObject values);
    static std::optional<QJsonObject> readSettingsFile(const QString& dataDir, QString* error);
    std::optional<QString> validate() const;

    QString m_dataDir;
    QJsonObject m_values;
};

} // namespace localserver
