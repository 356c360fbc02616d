/*
 * Decodes one list entry; the sort order and phrase count are only checked for their type, and an
 * absent id, title or icon key becomes empty text.
 */
#include "features/learn/models/learn_scenario_summary.h"

#include "features/learn/models/learn_json_fields.h"

LearnScenarioSummary LearnScenarioSummary::fromJson(const QJsonObject& json)
{
    learn_json_fields::checkNumber(json, u"sort_order");
    learn_json_fields::checkNumber(json, u"phrase_count");
    return LearnScenarioSummary{.id = learn_json_fields::text(json, u"id"),
                                .title = learn_json_fields::text(json, u"title"),
                                .iconKey = learn_json_fields::text(json, u"icon_key")};
}
