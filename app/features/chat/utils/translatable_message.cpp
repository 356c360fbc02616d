/*
 * Accepts a message only when its type and its element both say text; the marker must be the whole
 * trimmed cloud data.
 */
#include "features/chat/utils/translatable_message.h"

#include "im/message_record.h"

bool isTranslatableTextMessage(const im::MessageRecord& message)
{
    const auto* text = message.elem<im::TextElem>();
    return message.elemType == im::ElemType::Text && text != nullptr &&
           !text->text.trimmed().isEmpty() &&
           message.cloudCustomData.trimmed() != kGroupCreatedMarker;
}
