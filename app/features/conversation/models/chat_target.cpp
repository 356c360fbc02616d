/*
 * Derives a chat's conversation id, JSON form, hash and family key from its kind and id. The title
 * goes only into the JSON.
 */
#include "features/conversation/models/chat_target.h"

#include "core/network/json_fields.h"

#include <QHashFunctions>

QString ChatTarget::conversationId() const
{
    return (kind == ChatKind::workGroup ? QStringLiteral("group_") : QStringLiteral("c2c_")) + id;
}

QJsonObject ChatTarget::toJson() const
{
    return QJsonObject{{QStringLiteral("kind"), chat_kind::name(kind)},
                       {QStringLiteral("id"), id},
                       {QStringLiteral("title"), title}};
}

ChatTarget ChatTarget::fromJson(const QJsonObject& json)
{
    using namespace json_fields;
    ChatTarget target;
    const std::optional<QString> kind = optionalString(json, u"kind");
    // An empty optional is unequal to any text, so a missing kind lands on one-to-one as well.
    target.kind = kind == QLatin1String("workGroup") ? ChatKind::workGroup : ChatKind::c2c;
    target.id = optionalString(json, u"id").value_or(QString());
    // The id has to be read before this line, since it stands in for a missing title.
    target.title = optionalString(json, u"title").value_or(target.id);
    return target;
}

size_t qHash(const ChatTarget& target, size_t seed) noexcept
{
    // Equal targets must hash alike, so the title may not be mixed in here.
    return qHashMulti(seed, static_cast<int>(target.kind), target.id);
}

QString providerFamilyKey(const ChatTarget& target)
{
    // Work group 42 gives "workGroup:42", which is not its conversation id "group_42".
    return chat_kind::name(target.kind) + u':' + target.id;
}
