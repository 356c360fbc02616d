#pragma once

#include "core/platform/preference_store.h"

// A preference store over another one whose reads or writes can be made to fail: a failing read
// throws std::runtime_error, a failing write or removal PreferenceStoreError, and neither
// reaches the store underneath. Only text and boolean reads can fail.
class BreakablePreferenceStore final : public PreferenceStore {
public:
    explicit BreakablePreferenceStore(PreferenceStore& inner);

    bool failReads = false;
    bool failWrites = false;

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
    void read() const;
    void write() const;

    PreferenceStore& m_inner;
};
