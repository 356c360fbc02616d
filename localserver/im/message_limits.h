#pragma once

#include "im/im_result.h"
#include "im/message_record.h"

#include <QList>

namespace localserver::im {

// The sizes a stored message may have, for users and the administrator interface alike. Each
// bound keeps what is built from the message (its events, history pages, conversation rows and
// merged downloads) within one frame.
class MessageLimits {
public:
    static constexpr int kMaxMessageBytes = 64 * 1024;
    static constexpr int kMaxCloudDataBytes = 8 * 1024;
    // One list of merged records is downloaded in one answer.
    static constexpr int kMaxMergedListBytes = 768 * 1024;

    // Cloud data and the message itself, without its merged records: 91016 above the limits.
    static ::im::ImResult<void> check(const ::im::MessageRecord& record);
    // One list of merged records as it will be stored (inner lists not included): 91016 above.
    static ::im::ImResult<void> checkMergedList(const QList<::im::MessageRecord>& list);
    // `check`, and `checkMergedList` for every list of a merged tree.
    static ::im::ImResult<void> checkTree(const ::im::MessageRecord& record);
};

} // namespace localserver::im
