#include "features/auth/utils/qr_login_link.h"

#include <QUrlQuery>

namespace qr_login_link {

QUrl build(const QUrl& webBaseUrl, const QString& ticket)
{
    QUrl link = webBaseUrl;
    QString path = webBaseUrl.path();
    // Avoids a double slash: "/app/" gives "/app/qr-login", and "/" gives "/qr-login".
    while (path.endsWith(u'/')) {
        path.chop(1);
    }
    link.setPath(path + QStringLiteral("/qr-login"));
    QUrlQuery query;
    // Encoded first so that reserved characters stay inside the value: "a&b" travels as "a%26b"
    // and does not start another parameter.
    query.addQueryItem(QStringLiteral("ticket"),
                       QString::fromLatin1(QUrl::toPercentEncoding(ticket)));
    link.setQuery(query);
    link.setFragment(QString());
    return link;
}

} // namespace qr_login_link
