#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace im {
struct MessageRecord;
}

// Where one record of a merged forward came from, carried in the merged message's cloud data
// under "tolvane_forwarded_v1".
struct ForwardedMessageSource {
    static constexpr qsizetype maxCloudDataBytes = 4096;

    std::optional<QString> messageId;
    std::optional<QString> conversationId;

    // The cloud data of a merged forward of `messages`: one source per message in order, each
    // with the digest of its text; trailing sources are dropped until the UTF-8 text fits in
    // 4096 bytes.
    static QString encode(const QList<im::MessageRecord>& messages,
                          const std::optional<QString>& ownUserId,
                          const std::optional<QString>& sourceConversationId);

    // The source of `record`, the `index`-th record of `merged`, when the merged message's
    // cloud data has a source there whose digest matches the record's text; otherwise the
    // record's own id and no conversation.
    static ForwardedMessageSource resolve(const im::MessageRecord& merged,
                                          const im::MessageRecord& record, qsizetype index);

    friend bool operator==(const ForwardedMessageSource&, const ForwardedMessageSource&) = default;
};
