#pragma once

class ChatTarget;
class ProviderContainer;

// Opens the chat of a tapped banner or system notification: the messages branch, then the chat.
void openNotifiedChat(ProviderContainer& container, const ChatTarget& target);
