#pragma once

#include "im/message_record.h"

#include <QList>

// The results of a search and its continuation as one list: one entry per message key, a later
// copy replacing an earlier one, records without a key dropped, newest first by time stamp (a
// missing one is 0).
QList<im::MessageRecord> mergeChatSearchResults(const QList<im::MessageRecord>& existing,
                                                const QList<im::MessageRecord>& incoming);
