#pragma once

#include "core/platform/preference_store.h"

#include <QHash>
#include <QSqlError>

#include <variant>

class PluginRegistrar;

// The preference store in one SQLite file, one row per key with the kind of its value. The
// whole store is read into memory when it opens; every write reaches the file before it
// returns, and the memory copy changes only when the file did.
class SqlitePreferenceStore final : public PreferenceStore {
public:
    // Opens the store file at `path`, creating it (readable by the user alone) and its directory
    // when absent. A file that SQLite reports as damaged or as no database is moved aside to
    // "<path>.corrupt-<time>" and the store starts empty. Throws PreferenceStoreError when the
    // file cannot be opened otherwise.
    explicit SqlitePreferenceStore(QString path);
    ~SqlitePreferenceStore() override;

    SqlitePreferenceStore(const SqlitePreferenceStore&) = delete;
    SqlitePreferenceStore& operator=(const SqlitePreferenceStore&) = delete;

    // preferences.sqlite in the user's data directory of this program; empty when the system
    // has no such directory.
    static QString defaultPath();

    const QString& path() const { return m_path; }

    std::optional<QString> getString(const QString& key) const override;
    std::optional<bool> getBool(const QString& key) const override;
    std::optional<qint64> getInt(const QString& key) const override;
    std::optional<double> getDouble(const QString& key) const override;
    std::optional<QStringList> getStringList(const QString& key) const override;
    bool contains(const QString& key) const override;
    QStringList keys() const override;

    void setString(const QString& key, const QString& value) override;
    void setBool(const QString& key, bool value) override;
    void setInt(const QString& key, qint64 value) override;
    void setDouble(const QString& key, double value) override;
    void setStringList(const QString& key, const QStringList& value) override;
    void remove(const QString& key) override;

private:
    using Value = std::variant<QString, bool, qint64, double, QStringList>;

    QSqlError openAndLoad();
    void closeConnection();
    void moveDamagedFileAside();
    void store(const QString& key, const Value& value);
    template <class T> std::optional<T> get(const QString& key) const;

    QString m_path;
    QString m_connectionName;
    QHash<QString, Value> m_values;
};

// Publishes the store at its default path under PreferenceStore; registration key
// BridgeKeys::preferenceStore. Throws PreferenceStoreError when the store cannot be opened.
void registerPreferenceStoreBridge(PluginRegistrar& registrar);
