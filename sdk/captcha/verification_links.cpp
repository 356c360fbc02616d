/*
 * Builds the address of the verification page and reads the address that page ends on. Both are
 * derived from the service address, whose own path is kept as a prefix. A caller tests an address
 * with isDoneUrl first and then passes it to readOutcome, which does not check the address itself.
 */
#include "sdk/captcha/verification_links.h"

#include <QUrlQuery>

namespace captcha::verification_links {

namespace {

const QString kPagePath = QStringLiteral("/captcha/v4/page");
const QString kDonePath = QStringLiteral("/captcha/v4/done");
const char* const kResultFields[] = {"lot_number", "captcha_output", "pass_token", "gen_time"};

QString basePath(const QUrl& serviceUrl)
{
    // Trailing slashes go because the appended paths start with one: "/sdk/" becomes "/sdk", and
    // "/" becomes empty.
    QString path = serviceUrl.path();
    while (path.endsWith(u'/')) {
        path.chop(1);
    }
    return path;
}

QJsonObject errorObject(const QString& code, const QString& message)
{
    return QJsonObject{{QStringLiteral("code"), code}, {QStringLiteral("msg"), message}};
}

} // namespace

QUrl pageUrl(const QUrl& serviceUrl, const QString& captchaId, const QString& language)
{
    QUrl url = serviceUrl;
    url.setPath(basePath(serviceUrl) + kPagePath);
    QUrlQuery query;
    // QUrlQuery expects encoded values. An id "a&b" is added as "a%26b"; unencoded, it would split
    // into two items.
    query.addQueryItem(QStringLiteral("captcha_id"),
                       QString::fromLatin1(QUrl::toPercentEncoding(captchaId)));
    query.addQueryItem(QStringLiteral("lang"),
                       QString::fromLatin1(QUrl::toPercentEncoding(language)));
    url.setQuery(query);
    url.setFragment(QString());
    return url;
}

bool isDoneUrl(const QUrl& serviceUrl, const QUrl& url)
{
    // Query and fragment are not compared, so an address matches whatever outcome it carries.
    // port() is -1 when none is written.
    return url.scheme() == serviceUrl.scheme() && url.host() == serviceUrl.host() &&
           url.port() == serviceUrl.port() && url.path() == basePath(serviceUrl) + kDonePath;
}

Outcome readOutcome(const QUrl& doneUrl)
{
    // Split while still encoded and decoded per value, so "msg=a%26b" reads as "a&b" instead of
    // ending at the ampersand.
    const QUrlQuery fields(doneUrl.fragment(QUrl::FullyEncoded));
    const auto field = [&](const char* key) {
        return fields.queryItemValue(QLatin1String(key), QUrl::FullyDecoded);
    };
    // An error wins even if result fields are present too.
    if (fields.hasQueryItem(QStringLiteral("error"))) {
        return Outcome{.result = std::nullopt, .error = errorObject(field("error"), field("msg"))};
    }
    QJsonObject result;
    for (const char* key : kResultFields) {
        if (fields.hasQueryItem(QLatin1String(key))) {
            result.insert(QLatin1String(key), field(key));
        }
    }
    // One of the four fields is enough for a result; absent ones are simply left out.
    if (result.isEmpty()) {
        return Outcome{.result = std::nullopt,
                       .error = errorObject(QStringLiteral("invalid_outcome"),
                                            QStringLiteral("the page reported no outcome"))};
    }
    return Outcome{.result = result, .error = std::nullopt};
}

} // namespace captcha::verification_links
