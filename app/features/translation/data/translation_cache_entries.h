#pragma once

#include <QHash>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

// The translation cache's entries in the order of first insertion. The stored form is one
// JSON object whose members keep that order, so the oldest entry is always the first.
class TranslationCacheEntries final {
public:
    // nullopt unless `json` is one JSON object whose every value is a text.
    static std::optional<TranslationCacheEntries> decode(const QString& json);
    QString encode() const;

    std::optional<QString> value(const QString& key) const;
    // Replaces the text of a present key in place, or appends a new key.
    void set(const QString& key, const QString& text);
    // Drops the oldest entries until at most `limit` remain.
    void trimTo(qsizetype limit);
    qsizetype size() const { return m_entries.size(); }
    const QList<std::pair<QString, QString>>& entries() const { return m_entries; }

private:
    void reindex();

    QList<std::pair<QString, QString>> m_entries;
    QHash<QString, qsizetype> m_index;
};
