#pragma once

#include "core/router/route_page.h"

class ChatTarget;

// The chat of `target` as a page of the desktop shell's detail pane: embedded, with no message
// to locate, and keyed by the conversation, so showing the conversation that is open already
// keeps its page with its state.
RoutePage chatPanePage(const ChatTarget& target);
