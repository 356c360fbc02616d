/*
 * Copies a favourite's file record into a chat payload that points to the same stored file by its
 * id.
 */
#include "features/favorites/utils/favorite_chat_file.h"

ChatFileMessagePayload chatFilePayloadFromFavorite(const FavoriteFilePayload& file,
                                                   const QDateTime& now)
{
    ChatFileMessagePayload payload;
    payload.fileId = file.fileId;
    payload.fileName = file.fileName;
    payload.contentType = file.contentType;
    payload.sizeBytes = file.sizeBytes;
    payload.checksum = file.checksum;
    payload.conversationId = file.conversationId;
    // The moment stays the same whatever time zone the caller's value is in.
    payload.uploadedAt = now.toUTC();
    payload.publicUrl = file.publicUrl;
    return payload;
}
