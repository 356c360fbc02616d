#include "localserver/im/conversation_rows.h"

#include "im/conversation_json.h"
#include "localserver/im/im_core.h"
#include "localserver/im/record_renderer.h"

#include <QJsonArray>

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
    row.version = m_core.users().nextConversationVersion(row.owner);
    if (created) {
        row.createdVersion = row.version;
        m_core.conversations().insert(row);
    } else {
        m_core.conversations().update(row);
    }
    const QJsonObject live{{QStringLiteral("conversations"),
                            QJsonArray{m_renderer.conversationJson(row, lastMessage)}},
                           {QStringLiteral("version"), row.version}};
    const QJsonObject stored{{QStringLiteral("conversationIDs"), QJsonArray{row.convId}}};
    m_core.hub().store(row.owner,
                       created ? QStringLiteral("conversationsNew")
                               : QStringLiteral("conversationsChanged"),
                       live, nullptr, stored);
}

void ConversationRows::publishDeleted(const QString& owner, const QString& convId)
{
    const qint64 version = m_core.users().nextConversationVersion(owner);
    m_core.hub().store(owner, QStringLiteral("conversationsDeleted"),
                       {{QStringLiteral("conversationIDs"), QJsonArray{convId}},
                        {QStringLiteral("version"), version}});
}

} // namespace localserver::im
