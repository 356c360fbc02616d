#pragma once

#include <QString>
#include <QUrl>

// The QR-login link the sign-in panel shows and the scan page reads:
// "https://<web host>/qr-login?ticket=<ticket>".
namespace qr_login_link {

// The product's web host; the link never has to resolve, only its host and path are compared.
inline const QString kWebHost = QStringLiteral("app.kestrivo.example");

QUrl build(const QString& ticket);

} // namespace qr_login_link
