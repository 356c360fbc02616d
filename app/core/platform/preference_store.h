#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <stdexcept>

// A write or removal that the store could not carry out.
class PreferenceStoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The one key-value preference store of the program (texts, booleans, integers, doubles and
// text lists). Reads are served from memory; every write reaches disk before it returns.
// A read of an absent key, or of a key that holds another kind of value, gives nullopt.
class PreferenceStore {
public:
    virtual ~PreferenceStore() = default;

    virtual std::optional<QString> getString(const QString& key) const = 0;
    virtual std::optional<bool> getBool(const QString& key) const = 0;
    virtual std::optional<qint64> getInt(const QString& key) const = 0;
    virtual std::optional<double> getDouble(const QString& key) const = 0;
    virtual std::optional<QStringList> getStringList(const QString& key) const = 0;
    virtual bool contains(const QString& key) const = 0;
    virtual QStringList keys() const = 0;

    // Each throws PreferenceStoreError when the value could not be stored or removed.
    virtual void setString(const QString& key, const QString& value) = 0;
    virtual void setBool(const QString& key, bool value) = 0;
    virtual void setInt(const QString& key, qint64 value) = 0;
    virtual void setDouble(const QString& key, double value) = 0;
    virtual void setStringList(const QString& key, const QStringList& value) = 0;
    virtual void remove(const QString& key) = 0;
};
