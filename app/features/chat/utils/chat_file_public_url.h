#pragma once

#include <QString>

#include <optional>

// The object key of a stored file: "objects/" + checksum characters 1-2 + "/" + 3-4 + "/" +
// checksum + "/" + the conversation id with every character outside A-Z a-z 0-9 _ - made "_",
// then "." + the extension when the name has one. None without a 64-digit hexadecimal checksum
// (lower-cased) or a conversation id.
std::optional<QString> buildObjectKeyFromChecksum(const QString& checksum,
                                                  const QString& conversationId,
                                                  const QString& fileName);

// The public address of a stored file: the given public URL when it lies inside the configured
// object storage (an address from a peer's message is outside input and may point anywhere),
// else the configured base without trailing "/" + "/" + the key; none when neither works, and
// the caller then asks for a download ticket. `publicBase` is the configured object-storage base
// (AppConfig::cosPublicBaseUrl by default).
std::optional<QString> resolveChatImagePublicUrl(const QString& checksum,
                                                 const QString& conversationId,
                                                 const QString& fileName, const QString& publicUrl);
std::optional<QString> resolveChatImagePublicUrl(const QString& checksum,
                                                 const QString& conversationId,
                                                 const QString& fileName, const QString& publicUrl,
                                                 const QString& publicBase);
