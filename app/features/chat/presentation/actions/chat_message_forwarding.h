#pragma once

#include "features/chat_forward/models/chat_forward_args.h"
#include "im/message_record.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>

#include <functional>

class ChatPageState;
class ProviderContainer;

namespace chat_message_forwarding {

inline constexpr const char* kForwardPath = "/chat-forward";
inline constexpr const char* kMergedHistoryPath = "/chat-merged-history";

// The forward page's argument for `messages` of the page's chat: sorted oldest first, with the
// preview lines of a merged forward and the chat's title and conversation id of this moment.
ChatForwardArgs argsFor(const ChatPageState& page, const QList<im::MessageRecord>& messages,
                        bool merged, bool allowMultiTarget);

// Pushes the forward page with `args`; `done` hears true once everything was sent, false for
// any other ending (the user went back).
void openForwardPage(ProviderContainer& container, ChatForwardArgs args,
                     std::function<void(bool sent)> done);

// Adds `messages` to favourites one after another and stops at the first failure (logged). It
// answers how many were added from the front of the list; the page's toasts are the caller's.
QCoro::Task<qsizetype> addToFavorites(QPointer<ChatPageState> page,
                                      QList<im::MessageRecord> messages);

} // namespace chat_message_forwarding
