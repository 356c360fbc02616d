#include "features/messages/models/messages_connection_status.h"

#include "core/l10n/app_localizations.h"
#include "features/im/models/im_connection_state.h"
#include "features/messages/models/conversation_list_state.h"

MessagesConnectionStatus resolveMessagesConnectionStatus(const ImConnectionState& connection,
                                                         const AppLocalizations& texts,
                                                         const ConversationListState& list)
{
    switch (connection.status()) {
    case ImConnectionStatus::failed:
        return {texts.text(QStringLiteral("messagesConnectionFailed")), false, true};
    case ImConnectionStatus::disconnected:
        return {texts.text(QStringLiteral("messagesDisconnected")), false, true};
    case ImConnectionStatus::connecting:
        return {QString(), true, false};
    case ImConnectionStatus::connected:
        break;
    }
    const bool loading = list.isSyncing || list.status == ConversationListStatus::loading;
    return {QString(), loading, false};
}
