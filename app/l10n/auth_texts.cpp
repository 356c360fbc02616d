/*
 * Supplies the wording of sign-in as constant rows, each a key followed by the Chinese, Russian
 * and English text. authTexts() hands out the whole array as a TextTable and does no lookup or
 * formatting itself, so choosing a language and joining partial texts is left to the code that
 * uses the table.
 */
#include "l10n/auth_texts.h"

namespace {

constexpr LocalizedText kTexts[] = {
    {u"authLoginTitle", u"欢迎回来", u"С возвращением", u"Welcome back"},
    {u"authLoginTabQr", u"扫码登录", u"Вход по QR-коду", u"QR code login"},
    {u"authLoginTabPassword", u"密码登录", u"Вход по паролю", u"Password login"},
    {u"authPasswordLabel", u"密码", u"Пароль", u"Password"},
    {u"authPasswordHint", u"请输入密码", u"Введите пароль", u"Enter your password"},
    {u"authPasswordEmpty", u"请输入密码", u"Введите пароль", u"Please enter your password"},
    {u"authForgotPassword", u"忘记密码？", u"Забыли пароль?", u"Forgot password?"},
    {u"authSignIn", u"登录", u"Войти", u"Sign in"},
    {u"authDesktopRegistrationFooter", u"桌面端暂不支持注册，请在移动端 App 注册",
     u"Регистрация на десктопе недоступна, зарегистрируйтесь в мобильном приложении",
     u"Registration is not supported on desktop, please sign up in the mobile app"},
    {u"authAgreementRequired", u"请先同意服务条款与隐私政策", u"Примите условия, чтобы продолжить",
     u"Please agree to the terms to continue"},
    {u"authSignInFailed", u"登录失败，请稍后重试", u"Ошибка входа. Попробуйте позже",
     u"Sign in failed. Please try again later"},
    {u"authInterfaceLanguage", u"界面语言", u"Язык интерфейса", u"Interface language"},
    {u"authQrExpired", u"二维码已过期，点击刷新", u"QR-код истёк, нажмите, чтобы обновить",
     u"QR code expired, tap to refresh"},
    {u"authQrScanned", u"扫码成功", u"Код отсканирован", u"Scanned"},
    {u"authQrConfirmOnPhone", u"请在手机上确认登录", u"Подтвердите вход на телефоне",
     u"Confirm login on your phone"},
    {u"authQrLoginSuccessful", u"登录成功", u"Вход выполнен", u"Login successful"},
    {u"authQrInstruction", u"打开手机 Varmesh App，扫一扫登录",
     u"Откройте приложение Varmesh на телефоне и отсканируйте код для входа",
     u"Open the Varmesh app on your phone and scan to log in"},
    {u"authPhoneLabel", u"手机号", u"Номер телефона", u"Phone number"},
    {u"authPhoneHint", u"请输入手机号", u"Введите номер телефона", u"Enter phone number"},
    {u"authPhoneEmpty", u"请输入手机号", u"Введите номер телефона", u"Please enter phone number"},
    {u"authCountryChina", u"中国 (+86)", u"Китай (+86)", u"China (+86)"},
    {u"authCountryRussia", u"俄罗斯 (+7)", u"Россия (+7)", u"Russia (+7)"},
    {u"authCountryUsCanada", u"美国/加拿大 (+1)", u"США/Канада (+1)", u"US/Canada (+1)"},
    {u"authPhoneInvalid", u"请输入有效的手机号", u"Введите корректный номер телефона",
     u"Please enter a valid phone number"},
    {u"authAgreementPrefix", u"我已阅读并同意", u"Я прочитал и согласен с ",
     u"I have read and agree to the "},
    {u"authAgreementTerms", u"用户协议", u"Условия использования", u"Terms of Service"},
    {u"authAgreementJoin", u"与", u" и ", u" and "},
    {u"authAgreementPrivacy", u"隐私政策", u"Политика конфиденциальности", u"Privacy Policy"},
    {u"captchaUnavailable", u"人机验证服务暂不可用", u"Проверка недоступна",
     u"Human verification is unavailable"},
};

} // namespace

TextTable authTexts()
{
    // The array has static storage duration, so anything the returned table refers to in it lasts
    // until the program ends.
    return kTexts;
}
