#include "features/messages/presentation/widgets/conversation_list_menu_items.h"

namespace {

QString icon(const char* name)
{
    return QStringLiteral("qrc:/assets/icons/messages/") + QLatin1String(name) +
           QStringLiteral(".svg");
}

} // namespace

QList<ConversationListMenuItem> conversationListMenuItems(bool hasUnread, bool muted, bool pinned)
{
    using Action = ConversationListAction;
    return {
        pinned
            ? ConversationListMenuItem{Action::unpin, QStringLiteral("conversationUnpin"),
                                       icon("pin_filled")}
            : ConversationListMenuItem{Action::pin, QStringLiteral("conversationPin"), icon("pin")},
        muted ? ConversationListMenuItem{Action::unmute, QStringLiteral("conversationUnmute"),
                                         icon("bell")}
              : ConversationListMenuItem{Action::mute, QStringLiteral("conversationMute"),
                                         icon("bell_off")},
        hasUnread
            ? ConversationListMenuItem{Action::markRead, QStringLiteral("conversationMarkRead"),
                                       icon("mail_open")}
            : ConversationListMenuItem{Action::markUnread, QStringLiteral("conversationMarkUnread"),
                                       icon("mail_unread")},
    };
}
