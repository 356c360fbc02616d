#pragma once

#include "features/translation/models/translation_language_result.h"

#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

// A translation answer's `translations`: language code (as the backend sent it) to its entry,
// in the order received.
class TranslationLanguageResults final {
public:
    using Entry = std::pair<QString, TranslationLanguageResult>;

    // Reads the `translations` member: absent or null gives no entries, an entry whose value is
    // not an object is skipped; any other kind of value throws JsonDecodeError. The object's
    // members come in `order` (their order in the answer's text, json_member_order); members
    // that `order` does not name follow by name.
    static TranslationLanguageResults fromJson(const QJsonValue& value,
                                               const QStringList& order = {});

    bool isEmpty() const { return m_entries.isEmpty(); }
    qsizetype size() const { return m_entries.size(); }
    bool contains(const QString& language) const;
    // The entry of `language`, or an empty one.
    TranslationLanguageResult value(const QString& language) const;
    QStringList keys() const;

    QList<Entry>::const_iterator begin() const { return m_entries.cbegin(); }
    QList<Entry>::const_iterator end() const { return m_entries.cend(); }

private:
    QList<Entry> m_entries;
};
