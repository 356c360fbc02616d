/*
 * Supplies the sentence that tells two people they have become friends, through
 * notificationTexts().
 */
#include "l10n/notification_texts.h"

namespace {

constexpr LocalizedText kTexts[] = {
    {u"notificationFriendAccepted", u"你们已经成为好友了，现在可以开始聊天了",
     u"Теперь вы друзья, можно начинать общение", u"You are now friends. Start chatting!"},
};

} // namespace

TextTable notificationTexts()
{
    return kTexts;
}
