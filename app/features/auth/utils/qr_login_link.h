#pragma once

#include <QString>
#include <QUrl>

// The QR-login link the sign-in panel shows and the scan page reads:
// "<web base URL>/qr-login?ticket=<ticket>".
namespace qr_login_link {

// The link on `webBaseUrl`, the product's web address (AppConfig::qrLoginBaseUrl): its scheme,
// host and port are kept, its path and query are replaced.
QUrl build(const QUrl& webBaseUrl, const QString& ticket);

} // namespace qr_login_link
