#include "features/auth/utils/qr_login_link_reader.h"

#include <QUrl>
#include <QUrlQuery>

namespace qr_login_link_reader {

std::optional<QString> ticketOf(const QString& scannedText, const QString& webHost)
{
    // A camera hands over whatever a code holds; anything that is no URL is no sign-in link.
    const QUrl url(scannedText);
    if (!url.isValid() || url.host().compare(webHost, Qt::CaseInsensitive) != 0 ||
        url.path() != QLatin1String("/qr-login")) {
        return std::nullopt;
    }
    const QString ticket =
        QUrlQuery(url).queryItemValue(QStringLiteral("ticket"), QUrl::FullyDecoded);
    if (ticket.isEmpty()) {
        return std::nullopt;
    }
    return ticket;
}

} // namespace qr_login_link_reader
