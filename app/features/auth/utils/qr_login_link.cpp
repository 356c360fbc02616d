#include "features/auth/utils/qr_login_link.h"

namespace qr_login_link {

QUrl build(const QString& ticket)
{
    return QUrl(QStringLiteral("https://") + kWebHost + QStringLiteral("/qr-login?ticket=") +
                    QString::fromLatin1(QUrl::toPercentEncoding(ticket)),
                QUrl::StrictMode);
}

} // namespace qr_login_link
