#pragma once

#include "core/router/route_page.h"

#include <QString>

class ChatTarget;
class ProviderContainer;

// The pages the chat page pushes onto the detail pane: chat info, a work group's to-dos and a
// user's profile. They belong to other areas, which hand them in through their routes; until an
// area hands in a page for the pane, the control that would open it is not shown.
namespace chat_side_pages {

bool hasChatInfo(ProviderContainer& container);
bool hasGroupTodo(ProviderContainer& container);
bool hasUserProfile(ProviderContainer& container);

RoutePage chatInfo(ProviderContainer& container, const ChatTarget& target);
RoutePage groupTodo(ProviderContainer& container, const ChatTarget& target);
// An empty group nickname is none.
RoutePage userProfile(ProviderContainer& container, const QString& userId,
                      const QString& displayName, const QString& avatarUrl,
                      const QString& groupNickname);

} // namespace chat_side_pages
