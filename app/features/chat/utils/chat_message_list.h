#pragma once

#include "im/message_record.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

// The rules by which a chat keeps its messages: which records show, one record per message key,
// ascending by time stamp. Every operation of a chat's holder goes through them.

// False for the silent signals the list never shows: friend-request signals, pin syncs and the
// partner's translation-language syncs.
bool isVisibleChatMessage(const im::MessageRecord& message);
QList<im::MessageRecord> filterVisibleMessages(const QList<im::MessageRecord>& messages);

// The order of a chat: ascending by time stamp; within one second the records the service
// numbered follow its sequence, and the others (sends on their way, failed sends) keep their
// place of arrival among them.
QList<im::MessageRecord> sortChatMessages(QList<im::MessageRecord> messages);

// Whether a list is in the order of a chat.
bool isInChatOrder(const QList<im::MessageRecord>& messages);

// Whether `message` placed after the last record of a list in chat order leaves it in order.
bool comesLastInChatOrder(const QList<im::MessageRecord>& messages,
                          const im::MessageRecord& message);

// One record per key, the incoming record winning but keeping the place of the first; keyless
// records are left out. Sorted.
QList<im::MessageRecord> mergeChatMessages(const QList<im::MessageRecord>& incoming,
                                           const QList<im::MessageRecord>& existing);

QSet<QString> collectMessageKeys(const QList<im::MessageRecord>& messages);

// The index of the first record with that key, or -1.
qsizetype indexOfMessageKey(const QList<im::MessageRecord>& messages, const QString& key);

// 3 (send failed) under the key of every own record the SDK reports as failed.
QHash<QString, int> hydrateOutgoingSendStatus(const QList<im::MessageRecord>& messages);

// The trimmed client id and server id of a record, those that are not empty.
QStringList messageIdentifiers(const im::MessageRecord& message);

// The map without any of the record's identifiers.
QHash<QString, int> sendStatusWithout(QHash<QString, int> status, const im::MessageRecord& message);
