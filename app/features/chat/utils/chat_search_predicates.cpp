/*
 * Sorts messages into the media and files searches and names the element types worth reading for
 * each. Messages with a plain element type are settled by that type; others are parsed as chat
 * files, and isMediaChatFile then sends them to one search or the other.
 */
#include "features/chat/utils/chat_search_predicates.h"

#include "features/chat/models/chat_file_message_payload.h"
#include "features/chat/utils/chat_file_rules.h"
#include "im/message_record.h"

#include <QStringList>

namespace {

bool isMediaChatFile(const ChatFileMessagePayload& file)
{
    return isImageChatFile(file.contentType, file.fileName) ||
           isVideoChatFile(file.contentType, file.fileName);
}

} // namespace

bool isVideoChatFile(const QString& contentType, const QString& fileName)
{
    if (contentType.toLower().startsWith(QLatin1String("video/"))) {
        return true;
    }
    // Consulted only when the content type is not a video one. The comparison is exact, so an
    // extension matches in lower case and without its dot.
    static const QStringList videoExtensions{
        QStringLiteral("mp4"), QStringLiteral("mov"),  QStringLiteral("avi"),
        QStringLiteral("mkv"), QStringLiteral("webm"), QStringLiteral("m4v"),
    };
    const std::optional<QString> extension = fileExtensionFromName(fileName);
    return extension && videoExtensions.contains(*extension);
}

bool isChatMediaSearchMessage(const im::MessageRecord& message)
{
    if (message.elemType == im::ElemType::Image || message.elemType == im::ElemType::Video) {
        return true;
    }
    const auto file = parseChatFileMessage(message);
    return file && isMediaChatFile(*file);
}

bool isChatMediaSearchPreview(const im::MessageRecord& message)
{
    return isChatMediaSearchMessage(message);
}

bool isChatFileSearchMessage(const im::MessageRecord& message)
{
    // The element type alone decides here, so a File element named "clip.mp4" is still listed
    // among the files.
    if (message.elemType == im::ElemType::File) {
        return true;
    }
    const auto file = parseChatFileMessage(message);
    return file && !isMediaChatFile(*file);
}

QList<im::ElemType> chatMediaSearchElemTypes()
{
    // Custom lets chat files through but also other custom messages, so the results still have to
    // pass the predicate above.
    return {im::ElemType::Image, im::ElemType::Video, im::ElemType::Custom};
}

QList<im::ElemType> chatFileSearchElemTypes()
{
    return {im::ElemType::File, im::ElemType::Custom};
}

QList<im::ElemType> chatContactCardElemTypes()
{
    return {im::ElemType::Custom};
}
