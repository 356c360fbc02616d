/*
 * Supplies the texts of three steps: the request to agree to the policies, the notice after a
 * refusal and the explanation before asking for notification permission. privacyTexts() gives them
 * to allTextTables() like any other area's table, so the wording can change here without touching
 * the screens, as long as the keys stay.
 */
#include "l10n/privacy_texts.h"

namespace {

// Long texts are split into adjacent literals, which the language joins into one string. No comma
// may stand between such pieces, since it would start the next column and shift the languages. The
// joins add no space either: "please " keeps its trailing space so that "please read" does not
// become "pleaseread". Chinese pieces join without one.
constexpr LocalizedText kTexts[] = {
    {u"privacyConsentTitle", u"隐私政策与用户协议", u"Политика конфиденциальности",
     u"Privacy Policy & Terms of Service"},
    {u"privacyConsentExplanation",
     u"我们非常重视您的个人信息和隐私保护。在使用我们的服务前，请您仔细阅读并了解以下协议的全部内容"
     u"：",
     u"Мы ценим вашу конфиденциальность и защиту персональных данных. Перед использованием "
     u"наших услуг ознакомьтесь со следующими соглашениями:",
     u"We value your privacy and personal data protection. Before using our services, please "
     u"read and understand the following agreements:"},
    {u"privacyConsentPrivacyPolicy", u"隐私政策", u"Политика конфиденциальности",
     u"Privacy Policy"},
    {u"privacyConsentTermsOfService", u"用户协议", u"Условия использования", u"Terms of Service"},
    {u"privacyConsentDisagree", u"不同意", u"Не согласен", u"Disagree"},
    {u"privacyConsentAgree", u"同意", u"Принять", u"Agree"},
    {u"privacyConsentSaveFailed", u"保存失败，请重试",
     u"Не удалось сохранить согласие. Попробуйте снова",
     u"Could not save your consent. Please try again"},
    {u"privacyNoticeTitle", u"提示", u"Уведомление", u"Notice"},
    {u"privacyNoticeText",
     u"如果您不同意隐私政策和用户协议，将无法使用本应用的服务。您可以重新阅读协议内容，或选择退出"
     u"。",
     u"Если вы не согласны с Политикой конфиденциальности и Условиями использования, вы не "
     u"сможете использовать это приложение. Вы можете перечитать соглашения или выйти.",
     u"If you do not agree to the Privacy Policy and Terms of Service, you will be unable to use "
     u"this app. You can review the agreements again or exit."},
    {u"privacyNoticeReviewAgain", u"重新阅读", u"Перечитать", u"Review Again"},
    {u"privacyNoticeExitApp", u"退出应用", u"Выйти", u"Exit App"},
    {u"notificationPermissionTitle", u"开启消息通知", u"Включить уведомления",
     u"Enable Notifications"},
    {u"notificationPermissionText",
     u"为了让您及时收到新消息提醒，需要开启通知权限。您可以随时在系统设置中关闭。",
     u"Чтобы получать уведомления о новых сообщениях, необходимо разрешение. Вы можете "
     u"отключить это в настройках.",
     u"To receive new message alerts, we need your permission to send notifications. You can "
     u"disable this anytime in Settings."},
    {u"notificationPermissionNotNow", u"暂不开启", u"Не сейчас", u"Not Now"},
    {u"notificationPermissionAllow", u"允许", u"Разрешить", u"Allow"},
};

} // namespace

TextTable privacyTexts()
{
    return kTexts;
}
