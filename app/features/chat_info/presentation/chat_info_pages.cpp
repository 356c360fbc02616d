/*
 * Builds the pages around one chat in two forms: embedded ones for the detail pane and plain ones
 * for a route, both loading the same QML files. The pane functions take their argument directly,
 * while the route functions unpack it from the extra value of the match and check its type first.
 * Both end in targetPage() or, for a new work group, in createPage(), which fill in the QML file,
 * its properties and the page key. routes() ties each path to its route builder and its pane
 * builder.
 */
#include "features/chat_info/presentation/chat_info_pages.h"

#include "core/router/route_definition.h"
#include "features/contacts/models/contact.h"
#include "features/conversation/models/chat_target.h"

namespace chat_info_pages {

namespace {

const QString kEmbedded = QStringLiteral("embedded");

// QLatin1String reads the name byte by byte as Latin-1, so file must be a plain ASCII name,
// relative to the ChatInfo resource folder.
QUrl qml(const char* file)
{
    return QUrl(QStringLiteral("qrc:/Varmesh/ChatInfo/") + QLatin1String(file));
}

// One page of a chat: the pane keys it by its kind and the chat, so showing it again keeps it.
RoutePage targetPage(const char* file, const char* keyPrefix, const ChatTarget& target,
                     bool embedded, const QString& routeKey = {})
{
    // Only one of keyPrefix and routeKey is used: an embedded page is keyed by prefix plus
    // conversation id, so "chat_info_" and "c1" give "chat_info_c1", and a route page takes
    // routeKey as it is. The prefixes must differ between pages, or two pages of one chat would
    // share a key.
    return RoutePage{
        qml(file),
        {{QStringLiteral("target"), QVariant::fromValue(target)}, {kEmbedded, embedded}},
        embedded ? QLatin1String(keyPrefix) + target.conversationId() : routeKey};
}

RoutePage targetRoutePage(const RouteMatch& match, const char* file)
{
    // The type must match exactly: a missing extra or one of another type ends here, so value()
    // below does not quietly hand a default ChatTarget to a page.
    if (match.extra.metaType() != QMetaType::fromType<ChatTarget>()) {
        return RouteDefinition::emptyPage(match.location);
    }
    const auto target = match.extra.value<ChatTarget>();
    return targetPage(file, "", target, false, match.location + u'/' + target.conversationId());
}

RoutePage createPage(const QList<Contact>& contacts, bool embedded, const QString& key)
{
    return RoutePage{
        qml("CreateWorkGroupPage.qml"),
        {{QStringLiteral("initialContacts"), QVariant::fromValue(contacts)}, {kEmbedded, embedded}},
        key};
}

} // namespace

RoutePage chatInfoPanePage(const ChatTarget& target)
{
    return targetPage("ChatInfoPage.qml", "chat_info_", target, true);
}

RoutePage groupMembersPanePage(const ChatTarget& target)
{
    return targetPage("GroupMembersPage.qml", "group_members_", target, true);
}

RoutePage addGroupMembersPanePage(const ChatTarget& target)
{
    return targetPage("AddGroupMemberPage.qml", "group_members_add_", target, true);
}

RoutePage removeGroupMembersPanePage(const ChatTarget& target)
{
    return targetPage("RemoveGroupMemberPage.qml", "group_members_remove_", target, true);
}

RoutePage groupTodosPanePage(const ChatTarget& target)
{
    return targetPage("GroupTodoPage.qml", "group_todo_", target, true);
}

RoutePage createWorkGroupPanePage(const QList<Contact>& initialContacts)
{
    // The ids go into the key in list order: contacts "a" and "b" give "work_group_create_a_b",
    // and an empty list leaves "work_group_create". Starting from other contacts, or the same ones
    // in another order, therefore counts as another page.
    QString key = QStringLiteral("work_group_create");
    for (const Contact& contact : initialContacts) {
        key += u'_' + contact.id;
    }
    return createPage(initialContacts, true, key);
}

RoutePage chatReportPanePage(const ChatTarget& target)
{
    return targetPage("ChatReportPage.qml", "chat_report_", target, true);
}

RoutePage chatInfoRoutePage(const RouteMatch& match)
{
    return targetRoutePage(match, "ChatInfoPage.qml");
}

RoutePage groupMembersRoutePage(const RouteMatch& match)
{
    return targetRoutePage(match, "GroupMembersPage.qml");
}

RoutePage addGroupMembersRoutePage(const RouteMatch& match)
{
    return targetRoutePage(match, "AddGroupMemberPage.qml");
}

RoutePage removeGroupMembersRoutePage(const RouteMatch& match)
{
    return targetRoutePage(match, "RemoveGroupMemberPage.qml");
}

RoutePage groupTodosRoutePage(const RouteMatch& match)
{
    return targetRoutePage(match, "GroupTodoPage.qml");
}

RoutePage chatReportRoutePage(const RouteMatch& match)
{
    return targetRoutePage(match, "ChatReportPage.qml");
}

RoutePage createWorkGroupRoutePage(const RouteMatch& match)
{
    QList<Contact> contacts;
    // Unlike the chat pages, this one still makes sense without its argument, so a wrong type
    // leaves the list empty instead of giving the empty page.
    if (match.extra.metaType() == QMetaType::fromType<QList<Contact>>()) {
        contacts = match.extra.value<QList<Contact>>();
    }
    // The key is the location alone, so here, unlike in the pane, the initial contacts do not tell
    // two pages apart.
    return createPage(contacts, false, match.location);
}

QList<RouteDefinition> routes()
{
    return {
        {QStringLiteral("/chat-info"),
         -1,
         {},
         chatInfoRoutePage,
         RouteDefinition::pageOf<ChatTarget>(chatInfoPanePage)},
        {QStringLiteral("/group-members"),
         -1,
         {},
         groupMembersRoutePage,
         RouteDefinition::pageOf<ChatTarget>(groupMembersPanePage)},
        {QStringLiteral("/group-members/add"),
         -1,
         {},
         addGroupMembersRoutePage,
         RouteDefinition::pageOf<ChatTarget>(addGroupMembersPanePage)},
        {QStringLiteral("/group-members/remove"),
         -1,
         {},
         removeGroupMembersRoutePage,
         RouteDefinition::pageOf<ChatTarget>(removeGroupMembersPanePage)},
        {QStringLiteral("/group-todos"),
         -1,
         {},
         groupTodosRoutePage,
         RouteDefinition::pageOf<ChatTarget>(groupTodosPanePage)},
        {QStringLiteral("/work-group/create"),
         -1,
         {},
         createWorkGroupRoutePage,
         [](const RouteMatch& match) {
             // No type check is needed: value() gives an empty list when the extra cannot be
             // converted, and the page then opens with nobody picked.
             return createWorkGroupPanePage(match.extra.value<QList<Contact>>());
         }},
        {QStringLiteral("/chat-report"),
         -1,
         {},
         chatReportRoutePage,
         RouteDefinition::pageOf<ChatTarget>(chatReportPanePage)},
    };
}

} // namespace chat_info_pages
