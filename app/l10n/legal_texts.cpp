/*
 * Supplies the two agreement titles that WebViewPageState::titleFor looks up by these exact keys.
 */
#include "l10n/legal_texts.h"

namespace {

constexpr LocalizedText kTexts[] = {
    {u"webViewTitleTerms", u"用户协议", u"Условия использования", u"Terms of Service"},
    {u"webViewTitlePrivacy", u"隐私政策", u"Политика конфиденциальности", u"Privacy Policy"},
};

} // namespace

TextTable legalTexts()
{
    return kTexts;
}
