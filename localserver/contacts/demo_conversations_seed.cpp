/*
 * Fills a new server with sample chats by pushing each line through the IM admin interface. The
 * direct messages are a fixed table walked top to bottom, so the order of its rows is the order of
 * the conversation. The group comes after them, because its messages need the id that its creation
 * returns.
 */
#include "localserver/contacts/demo_conversations_seed.h"

#include "im/message_factory.h"
#include "localserver/core/server_log.h"
#include "localserver/im/im_admin.h"

namespace localserver {

namespace {

const QString kWang = QStringLiteral("u1000001");
const QString kAnna = QStringLiteral("u1000002");
const QString kEmily = QStringLiteral("u1000003");

struct DemoLine {
    QString from;
    QString to;
    QString text;
};

// Callers fill either `toUser` or `toGroup` and pass an empty string for the other. A text that
// cannot be made into a message, or a refused injection, is logged here and not reported back, so
// the next line is still sent.
void send(im::ImAdmin& admin, const QString& from, const QString& toUser, const QString& toGroup,
          const QString& text)
{
    const auto message = ::im::MessageFactory::text(text);
    if (!message.ok()) {
        qCWarning(lcServer) << "Demo message not made:" << message.code << message.desc;
        return;
    }
    im::ImAdmin::Injection injection;
    injection.from = from;
    injection.toUser = toUser;
    injection.toGroup = toGroup;
    injection.message = *message.data;
    const auto sent = admin.injectMessage(injection);
    if (!sent.ok()) {
        qCWarning(lcServer) << "Demo message not sent:" << sent.code << sent.desc;
    }
}

} // namespace

void DemoConversationsSeed::seed(im::ImAdmin* admin)
{
    if (!admin) {
        return;
    }
    const DemoLine direct[] = {
        {kEmily, kWang, QStringLiteral("Hi Xiaoming! Are we still on for the call tomorrow? 🙂")},
        {kWang, kEmily, QStringLiteral("当然！明天下午三点见 👍")},
        {kAnna, kWang, QStringLiteral("Привет, Сяомин! Как дела? 😊")},
        {kWang, kAnna, QStringLiteral("你好安娜！我很好，你呢？")},
        {kAnna, kWang, QStringLiteral("Отлично! Давай завтра попрактикуем китайский 📚")},
    };
    for (const DemoLine& line : direct) {
        send(*admin, line.from, line.to, {}, line.text);
    }

    ::im::CreateGroupParams group;
    group.groupName = QStringLiteral("语言交换小组");
    // The creator, passed separately below, is not listed among the initial members.
    group.initialMembers = {{kAnna}, {kEmily}};
    const auto created = admin->createGroup(kWang, group);
    if (!created.ok()) {
        qCWarning(lcServer) << "Demo group not made:" << created.code << created.desc;
        // Without a group id there is nowhere to send the three remaining messages; the direct
        // ones sent above stay.
        return;
    }
    const QString groupId = *created.data;
    send(*admin, kWang, {}, groupId, QStringLiteral("欢迎大家来到语言交换小组！🎉"));
    send(*admin, kAnna, {}, groupId, QStringLiteral("Всем привет! Рада познакомиться."));
    send(*admin, kEmily, {}, groupId,
         QStringLiteral("Hello everyone! Looking forward to practising together 🌏"));
}

} // namespace localserver
