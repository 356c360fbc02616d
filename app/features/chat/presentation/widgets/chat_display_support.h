#pragma once

#include <QString>

class AppLocalizations;
class ChatPageState;
class ProviderContainer;

// What the chat screen's translation, banner and reply states share: the session's container and
// the interface texts of the page they belong to, and the page's toasts.
namespace chat_display {

// The container of the program that runs `page`; null outside one.
ProviderContainer* containerOf(const ChatPageState* page);
const AppLocalizations& texts(const ChatPageState* page);
// Over the page, only while it stands.
void infoToast(const ChatPageState* page, const QString& textKey);
void errorToast(const ChatPageState* page, const QString& errorKey);

} // namespace chat_display
