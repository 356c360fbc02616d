/*
 * Decodes one phrase; the id and sort order are checked for their type but not kept, and a missing
 * text becomes empty.
 */
#include "features/learn/models/learn_phrase.h"

#include "features/learn/models/learn_json_fields.h"

LearnPhrase LearnPhrase::fromJson(const QJsonObject& json)
{
    learn_json_fields::checkText(json, u"id");
    learn_json_fields::checkNumber(json, u"sort_order");
    return LearnPhrase{.chinese = learn_json_fields::text(json, u"chinese"),
                       .russian = learn_json_fields::text(json, u"russian")};
}
