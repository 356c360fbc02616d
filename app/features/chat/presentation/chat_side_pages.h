#pragma once

#include "core/router/route_page.h"

#include <QString>
#include <QUrl>

class ChatTarget;
class ProviderContainer;

// The pages the chat page pushes onto the detail pane: chat info, a work group's to-dos and a
// user's profile. They belong to other areas, which hand them in through their routes; until a
// page is built into the program, the control that would open it is not shown.
namespace chat_side_pages {

inline const QUrl kChatInfoPage(QStringLiteral("qrc:/Varmesh/ChatInfo/ChatInfoPage.qml"));
inline const QUrl kGroupTodoPage(QStringLiteral("qrc:/Varmesh/ChatInfo/GroupTodoPage.qml"));
inline const QUrl kUserProfilePage(QStringLiteral("qrc:/Varmesh/Contacts/UserProfilePage.qml"));

// Whether the program holds the page at `url`.
bool isBuilt(const QUrl& url);

RoutePage chatInfo(ProviderContainer& container, const ChatTarget& target);
RoutePage groupTodo(ProviderContainer& container, const ChatTarget& target);
// An empty group nickname is none.
RoutePage userProfile(ProviderContainer& container, const QString& userId,
                      const QString& displayName, const QString& avatarUrl,
                      const QString& groupNickname);

} // namespace chat_side_pages
