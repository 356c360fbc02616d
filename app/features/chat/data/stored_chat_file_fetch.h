#pragma once

#include "features/chat/models/chat_file_message_payload.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>

class ProviderContainer;

// The bytes of a stored chat file, for the actions that hand a file back to the user. The address
// is the payload's public one inside the configured object storage, else a download ticket's.
// Throws std::runtime_error: "empty <what> url" without an address, "<what> download failed: "
// and the status for anything but status 200 with a whole body (an answer the network cut short
// adds the reason); an answer larger than a chat file may be is refused the same way (status 0).
QCoro::Task<QByteArray> fetchStoredChatFile(ProviderContainer& container,
                                            ChatFileMessagePayload payload, QString what);
