/*
 * Turns one favourite into the texts and picture address of its row, keeping no state of its own.
 * A missing file or creation time gives an empty result instead of an error, so callers need no
 * checks beforehand.
 */
#include "features/favorites/utils/favorite_display.h"

#include "features/chat/utils/chat_date_format.h"
#include "features/chat/utils/chat_file_public_url.h"
#include "features/chat/utils/chat_file_rules.h"
#include "features/favorites/models/favorite_item.h"

namespace favorite_display {

QString summary(const FavoriteItem& item)
{
    switch (item.messageType) {
    case FavoriteMessageType::text:
    case FavoriteMessageType::note:
        return item.content;
    case FavoriteMessageType::image:
        return item.file ? item.file->fileName : QString();
    case FavoriteMessageType::file:
        break;
    }
    return item.file ? item.file->fileName + QStringLiteral(" (") +
                           formatFileSize(item.file->sizeBytes) + u')'
                     : QString();
}

QString origin(const FavoriteItem& item)
{
    QStringList parts;
    // Empty parts are left out before joining, so a lone nickname or title gets no separator.
    for (const QString& part : {item.sender.nickname, item.source.title}) {
        if (!part.isEmpty()) {
            parts.append(part);
        }
    }
    return parts.join(QStringLiteral(" · "));
}

QString createdTime(const FavoriteItem& item, const AppLocalizations& texts,
                    const QString& localeTag, const QDateTime& now)
{
    if (!item.createdAt) {
        return QString();
    }
    return formatChatMessageDetailTime(texts, localeTag, item.createdAt->toSecsSinceEpoch(), now);
}

QUrl thumbnailUrl(const FavoriteItem& item)
{
    // The order matters: the file is known to exist before its public URL is read, and past this
    // test both can be dereferenced.
    if (item.messageType != FavoriteMessageType::image || !item.file ||
        item.file->publicUrl.value_or(QString()).trimmed().isEmpty()) {
        return {};
    }
    const FavoriteFilePayload& file = *item.file;
    const std::optional<QString> url = resolveChatImagePublicUrl(file.checksum, file.conversationId,
                                                                 file.fileName, *file.publicUrl);
    // When the resolver gives no address, the row gets an empty URL and so no picture.
    return url ? QUrl(*url) : QUrl();
}

} // namespace favorite_display
