// The readers of a message's cloud data on any text: a reply, the forwarded source of a record
// and the mentions added to it give a value or none (the mentions a JSON error), never a crash.
#include "core/network/json_decode_error.h"
#include "features/chat/models/chat_mention_draft.h"
#include "features/chat/models/chat_reply.h"
#include "features/chat/models/forwarded_message_source.h"
#include "im/message_record.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));

    if (const auto reply = ChatReply::decode(text)) {
        if (reply->messageId.isEmpty() || ChatReply::decode(reply->encode()) != reply) {
            std::abort();
        }
    }

    im::MessageRecord merged;
    merged.cloudCustomData = text;
    im::MessageRecord record;
    record.msgID = QStringLiteral("m1");
    record.setElement(im::TextElem{QStringLiteral("hi")});
    for (qsizetype index : {qsizetype(-1), qsizetype(0), qsizetype(1), qsizetype(1) << 40}) {
        const ForwardedMessageSource source =
            ForwardedMessageSource::resolve(merged, record, index);
        if (!source.messageId || source.messageId->isEmpty()) {
            std::abort();
        }
    }

    ChatMentionDraft draft;
    draft.update(QStringLiteral(" @Ann hi"), -1, -1);
    draft.add(1, 5, QStringLiteral("a"));
    try {
        const auto encoded = draft.encode(text);
        if (!encoded || ChatReply::decode(*encoded) != ChatReply::decode(text)) {
            std::abort();
        }
    } catch (const JsonDecodeError&) {
    }
    return 0;
}
