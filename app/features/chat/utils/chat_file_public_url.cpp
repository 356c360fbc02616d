/*
 * Works out the public address of a stored file from text alone. A given URL is used only when
 * liesInside places it under the configured base; otherwise the key built from checksum,
 * conversation and extension is appended to that base. Nothing is requested, so a result does not
 * tell whether the object exists.
 */
#include "features/chat/utils/chat_file_public_url.h"

#include "core/config/app_config.h"
#include "features/chat/utils/chat_file_rules.h"

#include <QUrl>

#include <algorithm>

namespace {

bool isHexDigit(QChar c)
{
    // Lower case only: the checksum is lower-cased before this test.
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f');
}

bool isKeyCharacter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
           c == u'_' || c == u'-';
}

QString withoutTrailingSlashes(QString text)
{
    while (text.endsWith(u'/'))
        text.chop(1);
    return text;
}

// Same scheme, host and port, and a path inside the base's path.
bool liesInside(const QString& url, const QString& base)
{
    // Strict mode makes malformed text invalid, where the default tolerant mode would try to
    // repair it.
    const QUrl candidate(url, QUrl::StrictMode);
    const QUrl root(base);
    if (!candidate.isValid() || candidate.isRelative() || !root.isValid() || root.isRelative())
        return false;
    if (candidate.scheme().compare(root.scheme(), Qt::CaseInsensitive) != 0 ||
        candidate.host().compare(root.host(), Qt::CaseInsensitive) != 0 ||
        candidate.port(-1) != root.port(-1) || !candidate.userInfo().isEmpty())
        return false;
    // The closing slash makes the match end at a whole segment: a base path "/files" accepts
    // "/files/a" but not "/files2/a". An empty base path becomes "/".
    const QString rootPath = withoutTrailingSlashes(root.path()) + u'/';
    const QString path = candidate.path();
    // A ".." segment could climb out of the base after passing the prefix test. path() decodes
    // percent escapes, so "%2e%2e" is caught as well.
    return path.startsWith(rootPath) && !path.split(u'/').contains(QStringLiteral(".."));
}

} // namespace

std::optional<QString> buildObjectKeyFromChecksum(const QString& checksum,
                                                  const QString& conversationId,
                                                  const QString& fileName)
{
    const QString sum = checksum.trimmed().toLower();
    if (sum.size() != 64 || !std::all_of(sum.begin(), sum.end(), isHexDigit))
        return std::nullopt;
    QString conversation = conversationId.trimmed();
    if (conversation.isEmpty())
        return std::nullopt;
    for (QChar& c : conversation) {
        if (!isKeyCharacter(c))
            c = u'_';
    }
    const std::optional<QString> extension = fileExtensionFromName(fileName);
    // A checksum starting "ab12" with conversation "room:42" and "Cat.PNG" gives "objects/ab/12/",
    // the whole checksum, then "/room_42.png".
    return QStringLiteral("objects/") + sum.left(2) + u'/' + sum.mid(2, 2) + u'/' + sum + u'/' +
           conversation + (extension ? u'.' + *extension : QString());
}

std::optional<QString> resolveChatImagePublicUrl(const QString& checksum,
                                                 const QString& conversationId,
                                                 const QString& fileName, const QString& publicUrl)
{
    return resolveChatImagePublicUrl(checksum, conversationId, fileName, publicUrl,
                                     AppConfig::cosPublicBaseUrl());
}

std::optional<QString> resolveChatImagePublicUrl(const QString& checksum,
                                                 const QString& conversationId,
                                                 const QString& fileName, const QString& publicUrl,
                                                 const QString& publicBase)
{
    const QString given = publicUrl.trimmed();
    const QString base = publicBase.trimmed();
    if (!given.isEmpty() && !base.isEmpty() && liesInside(given, base))
        return given;
    // Without a base there is nothing to compare the given URL with or to put before a key.
    if (base.isEmpty())
        return std::nullopt;
    const std::optional<QString> key =
        buildObjectKeyFromChecksum(checksum, conversationId, fileName);
    if (!key)
        return std::nullopt;
    return withoutTrailingSlashes(base) + u'/' + *key;
}
