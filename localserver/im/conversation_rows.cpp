/*
 * Stores changes to conversation rows and prepares the events that tell the owner about them. A
 * caller gets a row from ensure, alters it and hands it to publish, which gives it a new version,
 * writes it and reserves a place for its event. A hook that runs before the commit then reads the
 * row back and fills the reserved places. The unsent set is shared between the two steps and
 * belongs to one transaction, so publish has to be called inside one.
 */
#include "localserver/im/conversation_rows.h"

#include "im/conversation_json.h"
#include "localserver/core/database.h"
#include "localserver/core/server_context.h"
#include "localserver/im/im_core.h"
#include "localserver/im/record_renderer.h"

#include <QJsonArray>

#include <algorithm>

namespace localserver::im {

ConversationRows::ConversationRows(ImCore& core, RecordRenderer& renderer)
    : m_core(core)
    , m_renderer(renderer)
{}

QString ConversationRows::conversationId(::im::ConversationType type, const QString& target)
{
    return type == ::im::ConversationType::Group ? ::im::groupConversationId(target)
                                                 : ::im::c2cConversationId(target);
}

ConversationRow ConversationRows::ensure(const QString& owner, ::im::ConversationType type,
                                         const QString& target, qint64 streamId, bool* created)
{
    const QString convId = conversationId(type, target);
    if (auto row = m_core.conversations().row(owner, convId)) {
        *created = false;
        return *row;
    }
    *created = true;
    ConversationRow row;
    row.owner = owner;
    row.convId = convId;
    row.type = type;
    row.target = target;
    row.streamId = streamId;
    row.activeTime = m_core.now();
    row.createdAt = row.activeTime;
    return row;
}

void ConversationRows::publish(ConversationRow& row, bool created,
                               const std::optional<StoredMessage>& lastMessage)
{
    // The version is taken before the row is written. For a new row it is also the createdVersion,
    // by which a later sync tells new rows from changed ones.
    row.version = m_core.users().nextConversationVersion(row.owner);
    if (created) {
        row.createdVersion = row.version;
        m_core.conversations().insert(row);
    } else {
        m_core.conversations().update(row);
    }
    Database& database = m_core.context().database();
    // Must come before `first` is computed: leftovers of a rolled-back transaction would make the
    // set look in use, and no commit hook would be registered for this one.
    if (m_unsentSerial != database.transactionSerial()) {
        m_unsentOrder.clear();
        m_unsent.clear();
    }
    const Key key{row.owner, row.convId};
    const bool first = m_unsent.isEmpty();
    auto unsent = m_unsent.find(key);
    if (unsent == m_unsent.end()) {
        unsent = m_unsent.insert(key, Unsent{});
        m_unsentOrder.append(key);
    }
    // A rollback since the reservation may have removed the reserved event, so another is
    // reserved. Serial 4 at the first change and 5 now gives two tickets; an unchanged serial
    // keeps one.
    if (!unsent->reserved || unsent->rollbackSerial != database.rollbackSerial()) {
        unsent->tickets.append(m_core.hub().reserve(
            row.owner,
            created ? QStringLiteral("conversationsNew") : QStringLiteral("conversationsChanged"),
            {{QStringLiteral("conversationIDs"), QJsonArray{row.convId}}}));
        unsent->rollbackSerial = database.rollbackSerial();
        unsent->reserved = true;
    }
    // A later change without a message, such as pinning, keeps the message given earlier in the
    // transaction.
    if (lastMessage) {
        unsent->lastMessage = lastMessage;
    }
    if (first) {
        m_unsentSerial = database.transactionSerial();
        database.beforeCommit([this] { sendUnsent(); });
    }
}

void ConversationRows::sendUnsent()
{
    // Both containers are emptied before the work starts, so the loop runs on its own copies.
    const QList<Key> order = std::exchange(m_unsentOrder, {});
    const QHash<Key, Unsent> unsent = std::exchange(m_unsent, {});
    for (const Key& key : order) {
        const Unsent& change = unsent[key];
        if (std::all_of(change.tickets.cbegin(), change.tickets.cend(),
                        [](quint64 ticket) { return ticket == 0; })) {
            continue;
        }
        // A part rolled back since may have taken the row, or its change, along: the event
        // tells what is stored now.
        const auto row = m_core.conversations().row(key.first, key.second);
        if (!row) {
            continue;
        }
        // Three changes with versions 7, 8 and 9 yield one event with version 9, as the version
        // comes from the stored row.
        const QByteArray live = "{\"conversations\":[" +
                                m_renderer.conversationText(*row, change.lastMessage) +
                                "],\"version\":" + QByteArray::number(row->version) + '}';
        for (const quint64 ticket : change.tickets) {
            m_core.hub().fill(ticket, live);
        }
    }
}

void ConversationRows::publishDeleted(const QString& owner, const QString& convId)
{
    const qint64 version = m_core.users().nextConversationVersion(owner);
    m_core.hub().store(owner, QStringLiteral("conversationsDeleted"),
                       {{QStringLiteral("conversationIDs"), QJsonArray{convId}},
                        {QStringLiteral("version"), version}});
}

} // namespace localserver::im
