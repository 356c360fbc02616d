#include "features/messages/presentation/widgets/conversation_list_action_menu_state.h"

#include "features/messages/presentation/widgets/conversation_list_menu_items.h"
#include "features/messages/presentation/widgets/menu_placement.h"

#include <QVariantMap>

ConversationListActionMenuState::ConversationListActionMenuState(QObject* parent)
    : QObject(parent)
{}

QVariantList ConversationListActionMenuState::items() const
{
    QVariantList result;
    for (const ConversationListMenuItem& item :
         conversationListMenuItems(m_hasUnread, m_muted, m_pinned)) {
        result.append(QVariantMap{{QStringLiteral("action"), static_cast<int>(item.action)},
                                  {QStringLiteral("textKey"), item.textKey},
                                  {QStringLiteral("icon"), item.icon}});
    }
    return result;
}

qreal ConversationListActionMenuState::panelX() const
{
    return resolveMenuPlacement(m_anchor, {kPanelWidth, kPanelPlacementHeight}, {}, m_windowSize)
        .x();
}

qreal ConversationListActionMenuState::panelY() const
{
    return resolveMenuPlacement(m_anchor, {kPanelWidth, kPanelPlacementHeight}, {}, m_windowSize)
        .y();
}
