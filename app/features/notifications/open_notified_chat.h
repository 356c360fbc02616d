#pragma once

class ChatTarget;
class ProviderContainer;

// Opens the chat of a tapped banner or system notification: the messages branch with its own
// page in the middle pane, and the chat as the only page of the detail pane.
void openNotifiedChat(ProviderContainer& container, const ChatTarget& target);
