/*
 * Tests a message's text for a keyword by lower-casing both sides.
 */
#include "features/chat/utils/message_matches_keyword.h"

bool messageMatchesKeyword(const im::MessageRecord& message, const QString& keyword)
{
    const QString needle = keyword.trimmed();
    if (message.elemType != im::ElemType::Text || needle.isEmpty()) {
        return false;
    }
    const auto* text = message.elem<im::TextElem>();
    // Without a text element the search runs on an empty string, which can't contain the non-empty
    // needle.
    const QString haystack = text != nullptr ? text->text : QString();
    return haystack.toLower().contains(needle.toLower());
}
