/*
 * Folds the bytes into one number; empty input returns the starting value.
 */
#include "features/chat/utils/chat_image_hash.h"

quint64 chatImageHash(const QByteArray& bytes)
{
    quint64 hash = 14695981039346656037ULL;
    for (const char byte : bytes) {
        // Without the cast, a signed char from 0x80 up would also flip the upper bits.
        hash ^= static_cast<unsigned char>(byte);
        hash *= 1099511628211ULL;
    }
    return hash;
}
