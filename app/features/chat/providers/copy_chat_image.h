#pragma once

#include "features/chat/models/chat_file_message_payload.h"

#include <QCoroTask>

class ProviderContainer;
class QQuickItem;

// Fetches a stored chat image, puts it on the clipboard and records it as the copied chat file
// with the hash of its bytes. Never fails to its caller: a failure records nothing, is logged
// and is shown as an error toast near `context` while that view exists.
QCoro::Task<void> copyChatImage(QQuickItem* context, ChatFileMessagePayload payload,
                                ProviderContainer& container);
