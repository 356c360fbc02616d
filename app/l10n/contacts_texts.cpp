#include "l10n/contacts_texts.h"

namespace {

constexpr LocalizedText kTexts[] = {
    {u"friendRequests", u"好友请求", u"Запросы в друзья", u"Friend Requests"},
    {u"friendRequestsPageLater", u"好友请求列表将在后续版本中提供",
     u"Список запросов в друзья появится в следующей версии",
     u"The list of friend requests comes in a later version"},
    {u"contacts", u"联系人", u"Контакты", u"Contacts"},
    {u"contactsPageLater", u"联系人列表将在后续版本中提供",
     u"Список контактов появится в следующей версии",
     u"The contacts list comes in a later version"},
};

} // namespace

TextTable contactsTexts()
{
    return kTexts;
}
