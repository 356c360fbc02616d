#pragma once

#include "core/router/route_definition.h"
#include "core/router/route_match.h"
#include "core/router/route_page.h"

#include <QList>

class ChatTarget;
class Contact;

// The pages around a chat, as the detail pane shows them (embedded) and as their routes build
// them (not embedded). A route whose argument is not of the page's type builds the empty page.
namespace chat_info_pages {

RoutePage chatInfoPanePage(const ChatTarget& target);
RoutePage groupMembersPanePage(const ChatTarget& target);
RoutePage addGroupMembersPanePage(const ChatTarget& target);
RoutePage removeGroupMembersPanePage(const ChatTarget& target);
RoutePage groupTodosPanePage(const ChatTarget& target);
RoutePage createWorkGroupPanePage(const QList<Contact>& initialContacts);
RoutePage chatReportPanePage(const ChatTarget& target);

// "/chat-info", "/group-members", "/group-members/add", "/group-members/remove",
// "/group-todos" and "/chat-report" with a ChatTarget.
RoutePage chatInfoRoutePage(const RouteMatch& match);
RoutePage groupMembersRoutePage(const RouteMatch& match);
RoutePage addGroupMembersRoutePage(const RouteMatch& match);
RoutePage removeGroupMembersRoutePage(const RouteMatch& match);
RoutePage groupTodosRoutePage(const RouteMatch& match);
RoutePage chatReportRoutePage(const RouteMatch& match);
// "/work-group/create" with a list of Contact; anything else gives no initial contact.
RoutePage createWorkGroupRoutePage(const RouteMatch& match);

// Every route above, each with its pane page (the pane's create page takes a list of Contact,
// or nothing).
QList<RouteDefinition> routes();

} // namespace chat_info_pages
