/*
 * Registers one route with two page builders: chatPage reads what the route match carries as its
 * extra, while the pane's builder goes through chatPanePage. Both load the same QML page and key
 * it by the conversation id.
 */
#include "features/chat/presentation/chat_routes.h"

#include "features/chat/models/chat_page_args.h"
#include "features/chat/presentation/chat_pane_page.h"
#include "features/conversation/models/chat_target.h"

namespace chat_routes {

namespace {

// The chat of a `ChatTarget`, or of `ChatPageArgs` with the message to locate.
RoutePage chatPage(const RouteMatch& match)
{
    ChatPageArgs args;
    // The exact meta type decides, so an extra of another type, or none, ends in the empty page
    // instead of a chat with a default target.
    if (match.extra.metaType() == QMetaType::fromType<ChatPageArgs>()) {
        args = match.extra.value<ChatPageArgs>();
    } else if (match.extra.metaType() == QMetaType::fromType<ChatTarget>()) {
        args.target = match.extra.value<ChatTarget>();
    } else {
        return RouteDefinition::emptyPage(match.location);
    }
    return RoutePage{QUrl(QStringLiteral("qrc:/Varmesh/Chat/ChatPage.qml")),
                     {{QStringLiteral("target"), QVariant::fromValue(args.target)},
                      {QStringLiteral("locateMessageId"), args.locateMessageIdOrEmpty()},
                      {QStringLiteral("embedded"), false}},
                     args.target.conversationId()};
}

} // namespace

QList<RouteDefinition> routes()
{
    return {{QStringLiteral("/chat"),
             -1,
             {},
             chatPage,
             RouteDefinition::pageOf<ChatTarget>(chatPanePage)}};
}

} // namespace chat_routes
