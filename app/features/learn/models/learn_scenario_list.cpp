/*
 * Decodes the list answer item by item; an absent "items" gives an empty list, and one malformed
 * item fails all.
 */
#include "features/learn/models/learn_scenario_list.h"

#include "features/learn/models/learn_json_fields.h"

LearnScenarioList LearnScenarioList::fromJson(const QJsonObject& json)
{
    LearnScenarioList list;
    for (const QJsonObject& item : learn_json_fields::objects(json, u"items")) {
        list.items.append(LearnScenarioSummary::fromJson(item));
    }
    return list;
}
