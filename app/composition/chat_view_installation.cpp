#include "features/chat/providers/chat_message_views.h"

namespace {

// The chat's message menu and image viewer over the forwarded history's page, and that history's
// dialog over the chat.
const bool kChatMessageViewsInstalled = installChatMessageViews({
    .actionMenu = QUrl(QStringLiteral("qrc:/Varmesh/ChatActions/ChatMessageActionMenu.qml")),
    .imageGallery = QUrl(QStringLiteral("qrc:/Varmesh/Chat/ChatImageGalleryViewer.qml")),
    .mergedHistoryDialog =
        QUrl(QStringLiteral("qrc:/Varmesh/ChatForward/ChatMergedHistoryDialog.qml")),
});

} // namespace
