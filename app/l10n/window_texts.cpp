#include "l10n/window_texts.h"

namespace {

constexpr LocalizedText kTexts[] = {
    {u"trayOpen", u"打开 Varmesh", u"Открыть Varmesh", u"Open Varmesh"},
    {u"trayQuit", u"退出", u"Выход", u"Quit"},
    // The type of files the system's open panel offers when the user picks pictures.
    {u"openPanelImageFiles", u"图片", u"Изображения", u"Images"},
    {u"trayUnreadMessages", u"%1 条未读消息", u"Непрочитанных сообщений: %1",
     u"%1 unread messages"},
};

} // namespace

TextTable windowTexts()
{
    return kTexts;
}
