/*
 * Tracks whether the web page is loading and picks the page's title. The page reports its web
 * view's events to the slots here, and loadingChanged tells its bindings.
 */
#include "shared/legal/webview_page_state.h"

#include "core/l10n/app_localizations.h"
#include "core/logger/app_logger.h"

WebViewPageState::WebViewPageState(QObject* parent)
    : QObject(parent)
{}

QString WebViewPageState::titleFor(const QString& titleKey, const QString& languageCode)
{
    const AppLocalizations& texts = AppLocalizations::of(QLocale(languageCode));
    // "terms" in "en" gives "Terms of Service" from the table in legal_texts.cpp.
    if (titleKey == QLatin1String("terms")) {
        return texts.text(QStringLiteral("webViewTitleTerms"));
    }
    if (titleKey == QLatin1String("privacy")) {
        return texts.text(QStringLiteral("webViewTitlePrivacy"));
    }
    return QString();
}

void WebViewPageState::pageStarted()
{
    setLoading(true);
}

void WebViewPageState::pageFinished()
{
    setLoading(false);
}

void WebViewPageState::resourceError(const QString& description)
{
    // Only logs: loading stays as it is until pageFinished() arrives.
    AppLogger::e(QStringLiteral("WebView load failed: ") + description, LogError(description));
}

void WebViewPageState::setLoading(bool loading)
{
    // Loading begins as true, so the first pageStarted() emits nothing.
    if (loading == m_loading) {
        return;
    }
    m_loading = loading;
    Q_EMIT loadingChanged();
}
