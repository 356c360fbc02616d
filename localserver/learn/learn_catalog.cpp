/*
 * Loads the scenarios from the bundled resource once, at construction, and answers list and detail
 * queries from memory. Withdrawing a scenario leaves the loaded data alone and only records its
 * id, which both queries check, so it can be restored without loading again.
 */
#include "localserver/learn/learn_catalog.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

#include <stdexcept>

namespace localserver {

LearnCatalog::LearnCatalog()
{
    QFile file(QStringLiteral(":/localserver/learn/learn_scenarios.json"));
    if (!file.open(QIODevice::ReadOnly)) {
        throw std::runtime_error("the learn scenarios are missing from the resources");
    }
    // Only a resource that cannot be opened throws. Content that does not parse gives an empty
    // object, and so a catalog without scenarios.
    const QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
    for (const QJsonValue& scenario : root.value(QStringLiteral("scenarios")).toArray()) {
        m_scenarios.append(scenario.toObject());
    }
}

QString LearnCatalog::titleIn(const QJsonObject& scenario, const QString& language)
{
    const QString code = language.trimmed().toLower();
    // Only the start of the code counts, so " ZH-Hans " becomes "zh-hans" and picks zh, while "de"
    // or an empty language falls back to en. A title missing for the chosen key comes out as an
    // empty string.
    const QString key = code.startsWith(u"zh")   ? QStringLiteral("zh")
                        : code.startsWith(u"ru") ? QStringLiteral("ru")
                                                 : QStringLiteral("en");
    return scenario.value(QStringLiteral("title")).toObject().value(key).toString();
}

QJsonObject LearnCatalog::list(const QString& language) const
{
    QJsonArray items;
    for (const QJsonObject& scenario : m_scenarios) {
        const QString id = scenario.value(QStringLiteral("id")).toString();
        if (m_withdrawn.contains(id)) {
            continue;
        }
        // Entries keep the order of the resource; sort_order is passed on, not applied here.
        items.append(QJsonObject{
            {QStringLiteral("id"), id},
            {QStringLiteral("title"), titleIn(scenario, language)},
            {QStringLiteral("icon_key"), scenario.value(QStringLiteral("icon_key"))},
            {QStringLiteral("sort_order"), scenario.value(QStringLiteral("sort_order"))},
            {QStringLiteral("phrase_count"),
             scenario.value(QStringLiteral("phrases")).toArray().size()}});
    }
    return {{QStringLiteral("items"), items}};
}

// Finds withdrawn scenarios too. The first match wins if an id occurs twice, and the pointer
// refers into m_scenarios, so it holds only while that list is unchanged.
const QJsonObject* LearnCatalog::find(const QString& id) const
{
    for (const QJsonObject& scenario : m_scenarios) {
        if (scenario.value(QStringLiteral("id")).toString() == id) {
            return &scenario;
        }
    }
    return nullptr;
}

std::optional<QJsonObject> LearnCatalog::detail(const QString& id, const QString& language) const
{
    const QJsonObject* scenario = find(id);
    // find() ignores withdrawal, so it is checked separately here.
    if (!scenario || m_withdrawn.contains(id)) {
        return std::nullopt;
    }
    QJsonArray phrases;
    int order = 0;
    for (const QJsonValue& value : scenario->value(QStringLiteral("phrases")).toArray()) {
        const QJsonObject phrase = value.toObject();
        // Phrases are numbered by their position, starting at 1: the third one gets sort_order 3,
        // whatever the resource says.
        phrases.append(
            QJsonObject{{QStringLiteral("id"), phrase.value(QStringLiteral("id"))},
                        {QStringLiteral("chinese"), phrase.value(QStringLiteral("chinese"))},
                        {QStringLiteral("russian"), phrase.value(QStringLiteral("russian"))},
                        {QStringLiteral("sort_order"), ++order}});
    }
    return QJsonObject{
        {QStringLiteral("id"), id},
        {QStringLiteral("title"), titleIn(*scenario, language)},
        {QStringLiteral("icon_key"), scenario->value(QStringLiteral("icon_key"))},
        {QStringLiteral("sort_order"), scenario->value(QStringLiteral("sort_order"))},
        {QStringLiteral("phrases"), phrases}};
}

bool LearnCatalog::setWithdrawn(const QString& id, bool withdrawn)
{
    // Unknown ids are refused, so the set only gains ids the catalog has. Because find() still
    // sees withdrawn scenarios, a later call with false can restore them.
    if (!find(id)) {
        return false;
    }
    if (withdrawn) {
        m_withdrawn.insert(id);
    } else {
        m_withdrawn.remove(id);
    }
    return true;
}

} // namespace localserver
