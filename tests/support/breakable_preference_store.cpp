/*
 * Wraps another preference store and lets a test switch failures on and off through two public
 * flags. Guarded methods first call read() or write(), which throw if their flag is set, and only
 * then forward to the wrapped store, so a failed write leaves the stored values as they were.
 */
#include "support/breakable_preference_store.h"

// Keeps only a reference, so the inner store must outlive this one.
BreakablePreferenceStore::BreakablePreferenceStore(PreferenceStore& inner)
    : m_inner(inner)
{}

std::optional<QString> BreakablePreferenceStore::getString(const QString& key) const
{
    read();
    return m_inner.getString(key);
}

std::optional<bool> BreakablePreferenceStore::getBool(const QString& key) const
{
    read();
    return m_inner.getBool(key);
}

// Has no read() guard: with failReads set, getString() throws while this still returns the stored
// number.
std::optional<qint64> BreakablePreferenceStore::getInt(const QString& key) const
{
    return m_inner.getInt(key);
}

std::optional<double> BreakablePreferenceStore::getDouble(const QString& key) const
{
    return m_inner.getDouble(key);
}

std::optional<QStringList> BreakablePreferenceStore::getStringList(const QString& key) const
{
    return m_inner.getStringList(key);
}

bool BreakablePreferenceStore::contains(const QString& key) const
{
    return m_inner.contains(key);
}

QStringList BreakablePreferenceStore::keys() const
{
    return m_inner.keys();
}

void BreakablePreferenceStore::setString(const QString& key, const QString& value)
{
    write();
    m_inner.setString(key, value);
}

void BreakablePreferenceStore::setBool(const QString& key, bool value)
{
    write();
    m_inner.setBool(key, value);
}

void BreakablePreferenceStore::setInt(const QString& key, qint64 value)
{
    write();
    m_inner.setInt(key, value);
}

void BreakablePreferenceStore::setDouble(const QString& key, double value)
{
    write();
    m_inner.setDouble(key, value);
}

void BreakablePreferenceStore::setStringList(const QString& key, const QStringList& value)
{
    write();
    m_inner.setStringList(key, value);
}

// Counts as a write, so failWrites blocks it too.
void BreakablePreferenceStore::remove(const QString& key)
{
    write();
    m_inner.remove(key);
}

// The flag is looked at on each call, so a test can flip it midway. A handler for
// PreferenceStoreError alone does not catch this exception.
void BreakablePreferenceStore::read() const
{
    if (failReads) {
        throw std::runtime_error("the preference store cannot be read");
    }
}

void BreakablePreferenceStore::write() const
{
    if (failWrites) {
        throw PreferenceStoreError("disk full");
    }
}
