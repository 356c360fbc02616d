#pragma once

#include "features/messages/models/conversation_list_state.h"
#include "features/messages/presentation/widgets/conversation_list_action.h"

#include <QCoroTask>

class ChatTarget;
class ProviderContainer;

// Runs a chosen menu action on `conversation` through the conversation actions, with the flags
// the tile showed as the values to restore on failure. True when done; false when the service
// refused (the list is back as it was) or the action failed otherwise.
QCoro::Task<bool> runConversationListAction(ProviderContainer& container,
                                            ConversationListAction action,
                                            ConversationPtr conversation, ChatTarget target);
