/*
 * Wraps one to-do change in a JSON event and injects it into the group's chat as a custom message
 * from the system account. The admin pointer is borrowed and starts out null, so setAdmin() has to
 * run before send() can deliver anything. A missing admin and a refused message both come back as
 * text in Outcome.error.
 */
#include "localserver/todos/todo_sync_sender.h"

#include "localserver/core/server_log.h"
#include "localserver/im/im_admin.h"
#include "localserver/todos/todo_record.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace localserver {

namespace {

constexpr int kEventVersion = 1;

} // namespace

TodoSyncSender::Outcome TodoSyncSender::send(const QString& groupId, const QString& action,
                                             const TodoRecord& todo, const QString& operatorUserId,
                                             const QString& operatorName)
{
    if (!m_admin) {
        return {QString(), QStringLiteral("the IM service is not running")};
    }
    const QJsonObject event{{QStringLiteral("biz"), QStringLiteral("varmesh.group_todo")},
                            {QStringLiteral("version"), kEventVersion},
                            {QStringLiteral("action"), action},
                            {QStringLiteral("conversation_id"), todo.conversationId},
                            {QStringLiteral("todo"), todo.toJson()},
                            {QStringLiteral("operator_user_id"), operatorUserId},
                            {QStringLiteral("operator_name"), operatorName}};
    im::ImAdmin::Injection injection;
    injection.from = QString::fromLatin1(im::ImAdmin::kSystemAccount);
    injection.toGroup = groupId;
    // The whole event travels as one string of compact JSON, so a receiver has to parse that text
    // to reach "biz", "version" and the rest.
    injection.message.setElement(
        ::im::CustomElem{QString::fromUtf8(QJsonDocument(event).toJson(QJsonDocument::Compact)),
                         QStringLiteral("group todo sync"),
                         {}});
    const auto sent = m_admin->injectMessage(injection);
    if (!sent.ok()) {
        qCWarning(lcServer) << "To-do event not sent:" << sent.code << sent.desc;
        return {QString(), sent.desc};
    }
    // The data is dereferenced only past the ok() check above.
    return {*sent.data, QString()};
}

} // namespace localserver
