/*
 * Decodes a scenario together with its nested phrases, so a single malformed phrase makes the
 * whole scenario fail.
 */
#include "features/learn/models/learn_scenario_detail.h"

#include "features/learn/models/learn_json_fields.h"

LearnScenarioDetail LearnScenarioDetail::fromJson(const QJsonObject& json)
{
    // These three members are not stored, yet a wrong type in one still rejects the answer.
    learn_json_fields::checkText(json, u"id");
    learn_json_fields::checkText(json, u"icon_key");
    learn_json_fields::checkNumber(json, u"sort_order");
    LearnScenarioDetail detail{.title = learn_json_fields::text(json, u"title"), .phrases = {}};
    for (const QJsonObject& phrase : learn_json_fields::objects(json, u"phrases")) {
        detail.phrases.append(LearnPhrase::fromJson(phrase));
    }
    return detail;
}
