/*
 * Wraps the target in a QVariant as a property of ChatPage.qml, the same QML file the chat's
 * full-window route loads.
 */
#include "features/chat/presentation/chat_pane_page.h"

#include "features/conversation/models/chat_target.h"

RoutePage chatPanePage(const ChatTarget& target)
{
    return RoutePage{QUrl(QStringLiteral("qrc:/Varmesh/Chat/ChatPage.qml")),
                     {{QStringLiteral("target"), QVariant::fromValue(target)},
                      {QStringLiteral("embedded"), true}},
                     target.conversationId()};
}
