/*
 * Keeps the update dialog's wording as constant rows of a key and its Chinese, Russian and English
 * text, handed out as one table.
 */
#include "l10n/app_update_texts.h"

namespace {

// The languages are told apart by position alone: two swapped texts still compile but appear under
// the wrong language. `%1` marks the place of the version, so each translation has to keep it.
constexpr LocalizedText kTexts[] = {
    {u"appUpdateTitleForced", u"必须更新", u"Необходимо обновить", u"Update required"},
    {u"appUpdateTitleOptional", u"发现新版本", u"Доступна новая версия", u"New version available"},
    {u"appUpdateVersion", u"版本 %1", u"Версия %1", u"Version %1"},
    {u"appUpdateForcedNotice", u"当前版本已停止支持，请更新后继续使用。",
     u"Эта версия больше не поддерживается. Обновите приложение, чтобы продолжить.",
     u"This version is no longer supported. Please update to continue."},
    {u"appUpdateSkip", u"忽略此版本", u"Пропустить версию", u"Skip this version"},
    {u"appUpdateLater", u"稍后", u"Позже", u"Later"},
    {u"appUpdateNow", u"立即更新", u"Обновить", u"Update now"},
    {u"appUpdateStoreError", u"无法打开应用商店。", u"Не удалось открыть магазин приложений.",
     u"Could not open the app store."},
};

} // namespace

TextTable appUpdateTexts()
{
    return kTexts;
}
