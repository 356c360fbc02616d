#pragma once

#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

namespace localserver {

// The phrase-learning scenarios: a small stand-in set (resources/learn_scenarios.json), titles
// in zh, ru and en, phrases in Chinese and Russian. A scenario can be withdrawn; it is then
// neither listed nor found.
class LearnCatalog final {
public:
    LearnCatalog();

    // {"items": [{"id", "title", "icon_key", "sort_order", "phrase_count"}]} in `language`.
    QJsonObject list(const QString& language) const;
    // {"id", "title", "icon_key", "sort_order", "phrases": [{"id", "chinese", "russian",
    // "sort_order"}]}, or none for an unknown or withdrawn id.
    std::optional<QJsonObject> detail(const QString& id, const QString& language) const;

    // False for an unknown id.
    bool setWithdrawn(const QString& id, bool withdrawn);
    void reset() { m_withdrawn.clear(); }

private:
    const QJsonObject* find(const QString& id) const;
    static QString titleIn(const QJsonObject& scenario, const QString& language);

    QList<QJsonObject> m_scenarios;
    QSet<QString> m_withdrawn;
};

} // namespace localserver
