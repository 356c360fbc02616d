#pragma once

#include <QString>

#include <optional>

namespace localserver {

// The object key of a stored file, built the way the client builds it, so that a client can find
// the public address of a file from its checksum alone: "objects/" + checksum characters 1-2 + "/"
// + characters 3-4 + "/" + checksum + "/" + the conversation id with every character outside
// A-Z a-z 0-9 _ - made "_" + "." + the lower-cased extension of the file name (none without one).
class ObjectKey {
public:
    // None for a checksum that is not 64 hexadecimal digits or an empty conversation id.
    static std::optional<QString> build(const QString& checksum, const QString& conversationId,
                                        const QString& fileName);
    // Whether `text` has the exact form `build` gives (a key from a path is outside input).
    static bool isWellFormed(const QString& text);
    static bool isSha256Hex(const QString& text);
};

} // namespace localserver
