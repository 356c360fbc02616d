/*
 * Turns a chat kind into the text that chat targets use in their JSON and family keys.
 */
#include "features/conversation/models/chat_kind.h"

namespace chat_kind {

QString name(ChatKind kind)
{
    return kind == ChatKind::workGroup ? QStringLiteral("workGroup") : QStringLiteral("c2c");
}

} // namespace chat_kind
