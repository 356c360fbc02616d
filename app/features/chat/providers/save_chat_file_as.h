#pragma once

#include "features/chat/models/chat_file_message_payload.h"

#include <QCoroTask>

class ProviderContainer;
class QQuickItem;

// Fetches a stored chat file and writes it where the user picks in the save panel, then says
// "Saved to your computer" near `context`. Never fails to its caller: a failure is logged and
// shown as an error toast. A view closed before the panel opens ends it silently.
QCoro::Task<void> saveChatFileAs(QQuickItem* context, ChatFileMessagePayload payload,
                                 ProviderContainer& container);
