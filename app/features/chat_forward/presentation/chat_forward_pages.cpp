/*
 * Turns two router locations into QML pages and hands the navigation argument on as a page
 * property. The argument's exact type decides: routes() registers the two builders, and each
 * answers with an empty page at the same location when the type differs, which includes a missing
 * argument.
 */
#include "features/chat_forward/presentation/chat_forward_pages.h"

#include "core/router/route_match.h"
#include "features/chat_forward/models/chat_forward_args.h"

namespace chat_forward_pages {

namespace {

QUrl qml(const char* file)
{
    return QUrl(QStringLiteral("qrc:/Varmesh/ChatForward/") + QLatin1String(file));
}

} // namespace

RoutePage forwardRoutePage(const RouteMatch& match)
{
    if (match.extra.metaType() != QMetaType::fromType<ChatForwardArgs>()) {
        return RouteDefinition::emptyPage(match.location);
    }
    return RoutePage{
        qml("ChatForwardTargetPage.qml"), {{QStringLiteral("args"), match.extra}}, match.location};
}

RoutePage mergedHistoryRoutePage(const RouteMatch& match)
{
    if (match.extra.metaType() != QMetaType::fromType<im::MessageRecord>()) {
        return RouteDefinition::emptyPage(match.location);
    }
    const im::MessageRecord message = match.extra.value<im::MessageRecord>();
    // The message id becomes part of the page's location, so two histories get different ones:
    // "m1" under "/chat-merged-history" gives "/chat-merged-history/m1".
    return RoutePage{qml("ChatMergedHistoryPage.qml"),
                     {{QStringLiteral("message"), match.extra}},
                     match.location + u'/' + message.msgID};
}

QList<RouteDefinition> routes()
{
    return {
        {QStringLiteral("/chat-forward"), -1, {}, forwardRoutePage},
        {QStringLiteral("/chat-merged-history"), -1, {}, mergedHistoryRoutePage},
    };
}

} // namespace chat_forward_pages
