#pragma once

#include <QCoroTask>

class ChatTarget;
class ConversationListNotifier;
class ConversationNotificationRepository;
class ConversationPinRepository;
class ConversationReadStateRepository;
class ManualUnreadMarksNotifier;

// The per-conversation settings the tile menu and the chat info page change. Each shows the
// change in the list at once, then asks the IM service; when the service refuses, the list (and
// a hand-set mark) goes back to the value given as before and the answer is false. Failures of
// any other kind pass to the caller.

QCoro::Task<bool> setConversationPinned(ConversationListNotifier& list,
                                        ConversationPinRepository& repository, bool pinned,
                                        bool previousPinned, ChatTarget target);

QCoro::Task<bool> setConversationMuted(ConversationListNotifier& list, bool muted,
                                       ConversationNotificationRepository& repository,
                                       bool previousMuted, ChatTarget target);

// A mark of this device and user only: nothing is sent to the IM service.
QCoro::Task<bool> setConversationUnreadMarked(ConversationListNotifier& list,
                                              ManualUnreadMarksNotifier& marks, ChatTarget target);

QCoro::Task<bool> setConversationReadMarked(ConversationListNotifier& list,
                                            ManualUnreadMarksNotifier& marks, bool wasMarkedUnread,
                                            int previousUnreadCount,
                                            ConversationReadStateRepository& repository,
                                            ChatTarget target);
