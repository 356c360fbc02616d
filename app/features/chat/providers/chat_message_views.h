#pragma once

#include <QUrl>

// The views around a chat's messages that pages of other areas show over their own, and the one
// of another area the chat shows: the composition hands in where each view is, so that no area
// names another's presentation. An address not handed in is empty, and nothing is shown.
struct ChatMessageViews {
    // The chat's message action menu; its answer is the chosen ChatMessageAction.
    QUrl actionMenu;
    // The chat's image viewer, over "images" from "initialIndex".
    QUrl imageGallery;
    // A forwarded chat history, opened from its message; "page" asks for it as a full page.
    QUrl mergedHistoryDialog;
};

bool installChatMessageViews(ChatMessageViews views);

const ChatMessageViews& chatMessageViews();
