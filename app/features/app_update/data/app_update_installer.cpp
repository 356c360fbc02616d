/*
 * Opens a release's store page through the platform's URL opener, once the address has passed the
 * checks. The address is judged before the opener is looked at, so a refused scheme is logged as
 * such even when there is no opener. Standard exceptions from the opener become false, so callers
 * only need to look at the result.
 */
#include "features/app_update/data/app_update_installer.h"

#include "core/logger/app_logger.h"
#include "core/platform/platform_bridge_providers.h"
#include "core/state/provider_container.h"

#include <QUrl>

// The opener is borrowed and may be null; when given, it must outlive this object.
AppUpdateInstaller::AppUpdateInstaller(UrlOpener* opener)
    : m_opener(opener)
{}

bool AppUpdateInstaller::openStore(const QString& url) const
{
    // Strict parsing makes a malformed address invalid, where the default tolerant mode would try
    // to repair it.
    const QUrl uri(url, QUrl::StrictMode);
    // A relative text such as "store/app" is a valid QUrl without a scheme, hence the second test.
    if (!uri.isValid() || uri.scheme().isEmpty()) {
        return false;
    }
    const QString scheme = uri.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) {
        AppLogger::w(QStringLiteral("Open store url refused, not a web address: ") + url);
        return false;
    }
    if (!m_opener) {
        AppLogger::w(QStringLiteral("Open store url failed: ") + url,
                     LogError(QStringLiteral("no URL opener")));
        return false;
    }
    try {
        return m_opener->openUrl(uri);
    } catch (const std::exception& error) {
        AppLogger::w(QStringLiteral("Open store url failed: ") + url, error);
        return false;
    }
}

const Provider<AppUpdateInstaller>
    appUpdateInstallerProvider(QStringLiteral("appUpdateInstaller"), [](Ref& ref) {
        // A failed read leaves this null, so the installer is still built and the failure shows
        // only as false from openStore.
        UrlOpener* opener = nullptr;
        try {
            opener = &ref.read(urlOpenerProvider);
        } catch (const std::exception& error) {
            AppLogger::w(QStringLiteral("No URL opener for the update installer"), error);
        }
        return std::make_unique<AppUpdateInstaller>(opener);
    });
