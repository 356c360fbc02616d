#pragma once

#include "features/chat/models/chat_file_message_payload.h"
#include "features/favorites/models/favorite_file_payload.h"

#include <QDateTime>

// A favourite's file as a chat file to send again without an upload: its fields unchanged, the
// upload time `now`.
ChatFileMessagePayload
chatFilePayloadFromFavorite(const FavoriteFilePayload& file,
                            const QDateTime& now = QDateTime::currentDateTimeUtc());
