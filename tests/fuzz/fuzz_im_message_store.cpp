// A message record as a peer or the service hands it over, kept by the SDK's local message store
// and read back: what the JSON reader accepts is stored and comes back equal, whichever way it
// is looked up; what it refuses is refused with a code. The store lives in memory and is emptied
// after each input, so the run's memory stays flat.
#include "im/local_message_store.h"
#include "im/message_json.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonParseError>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

im::LocalMessageStore& store()
{
    static int argc = 1;
    static char name[] = "fuzz_im_message_store";
    static char* argv[] = {name, nullptr};
    static QCoreApplication application(argc, argv);
    // Kept to the end of the process: closing it from a static destructor would reach Qt's
    // connection registry after that is gone.
    static auto* const opened = new im::LocalMessageStore;
    if (!opened->isOpen() && !opened->open(QString(), 1, QStringLiteral("fuzz")).ok()) {
        std::abort();
    }
    return *opened;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size)), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        return 0;
    }
    const auto decoded = im::messageFromJson(document.object());
    if (!decoded.ok()) {
        if (decoded.code == 0 || decoded.data) {
            std::abort();
        }
        return 0;
    }
    const im::MessageRecord& message = *decoded.data;
    im::LocalMessageStore& messages = store();
    if (!messages.put(message).ok()) {
        std::abort();
    }
    if (!message.msgID.isEmpty()) {
        if (messages.findByServerId(message.msgID) != message ||
            !messages.hasServerId(message.msgID)) {
            std::abort();
        }
    } else if (!message.id.isEmpty()) {
        if (message.isSelf && messages.ownSend(message.id) != message) {
            std::abort();
        }
    }
    for (const auto& found : messages.scan(QString(), std::nullopt, std::nullopt)) {
        if (found != message) {
            std::abort(); // the store holds this one message and nothing else
        }
    }
    if (!messages.remove(message).ok()) {
        std::abort();
    }
    if (!messages.scan(QString(), std::nullopt, std::nullopt).isEmpty()) {
        std::abort();
    }
    return 0;
}
