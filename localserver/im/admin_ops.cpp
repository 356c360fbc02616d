/*
 * Turns named administrator requests into calls on one ImAdmin object. Registration gives the
 * router a handler for each operation, all under admin access. A handler that takes parameters
 * reads them from the JsonReader, answers invalid if a reading failed, and only then calls
 * ImAdmin, so a malformed request changes nothing. An ImResult becomes an ok or a fail answer,
 * while operations that give back no result answer ok once the call has returned. The handlers
 * keep a reference to the ImAdmin object, which therefore has to live as long as the router can
 * call them.
 */
#include "localserver/im/admin_ops.h"

#include "im/im_codes.h"
#include "im/message_json.h"
#include "im/wire_json.h"
#include "localserver/im/im_admin.h"

#include <QJsonArray>

#include <algorithm>

namespace localserver::im {

namespace code = ::im::code;
using ::im::JsonReader;

namespace {

// Keeps only the code and description of a failed result and drops `data`. The argument is built
// before this call, though, so a caller that takes `data` from the result must test ok() itself
// before it dereferences the result's value, as the message, group and member handlers do.
template <typename T> OpResult done(const ::im::ImResult<T>& result, QJsonObject data = {})
{
    return result.ok() ? OpRouter::ok(std::move(data)) : OpRouter::fail(result.code, result.desc);
}

} // namespace

AdminOps::AdminOps(ImAdmin& admin)
    : m_admin(admin)
{}

void AdminOps::registerOps(OpRouter& router)
{
    const auto admin = OpRouter::Access::Admin;
    // The handlers capture this reference and not `this`, so they refer to the ImAdmin object
    // directly and do not depend on the AdminOps object staying alive after registration.
    ImAdmin& a = m_admin;

    router.add(QStringLiteral("admin.issueUserSig"), admin, [&a](ImSession&, JsonReader& p) {
        const QString userId = p.text(QLatin1StringView("userId"));
        const qint64 ttl = p.integer(QLatin1StringView("ttlSeconds"));
        // The reader is asked once after all the readings, so the values above may be unusable
        // until this check has passed. A new parameter has to be read above it, or its failure
        // goes unnoticed.
        if (p.failed()) {
            return OpRouter::invalid(p);
        }
        const auto issued = a.issueUserSig(userId, ttl);
        // The answer needs several fields of the issued signature, so the failure is answered
        // first and `data` is dereferenced only below this point.
        if (!issued.ok()) {
            return OpRouter::fail(issued.code, issued.desc);
        }
        return OpRouter::ok({{QStringLiteral("appId"), issued.data->appId},
                             {QStringLiteral("userId"), issued.data->userId},
                             {QStringLiteral("userSig"), issued.data->userSig},
                             {QStringLiteral("expiresIn"), issued.data->expiresIn},
                             {QStringLiteral("expiresAt"), issued.data->expiresAt}});
    });
    // Both operations read the same parameter and answer with the same count, so one handler body
    // serves them. `expire` is captured by value because the loop variable is gone by the time a
    // request arrives.
    for (const bool expire : {true, false}) {
        router.add(expire ? QStringLiteral("admin.expireUserSig")
                          : QStringLiteral("admin.kickUser"),
                   admin, [&a, expire](ImSession&, JsonReader& p) {
                       const QString userId = p.text(QLatin1StringView("userId"));
                       if (p.failed()) {
                           return OpRouter::invalid(p);
                       }
                       // The count goes out as "sessions" whatever it is: a result of 0 is still
                       // an ok answer, not a failure.
                       const int ended = expire ? a.expireUserSig(userId) : a.kickUser(userId);
                       return OpRouter::ok({{QStringLiteral("sessions"), ended}});
                   });
    }
    router.add(QStringLiteral("admin.importUsers"), admin, [&a](ImSession&, JsonReader& p) {
        // The whole list is read before anything is imported, so one unreadable profile refuses
        // the request as a whole and no part of the list reaches ImAdmin.
        const auto users =
            ::im::readList<::im::UserProfile>(p, QLatin1StringView("users"), ::im::readUserProfile);
        if (p.failed()) {
            return OpRouter::invalid(p);
        }
        return done(a.importUsers(users));
    });
    router.add(QStringLiteral("admin.setProfile"), admin, [&a](ImSession&, JsonReader& p) {
        const QString userId = p.text(QLatin1StringView("userId"));
        // Read as optional values so that a field left out stays distinct from one sent as an
        // empty text; ImAdmin receives that difference.
        const auto nickName = p.optionalText(QLatin1StringView("nickName"));
        const auto faceUrl = p.optionalText(QLatin1StringView("faceUrl"));
        if (p.failed()) {
            return OpRouter::invalid(p);
        }
        return done(a.setProfile(userId, nickName, faceUrl));
    });
    // The order of the two users matters here: remarkOfA belongs with "a" and remarkOfB with "b",
    // and the arguments are passed on in that same order.
    router.add(QStringLiteral("admin.setFriendship"), admin, [&a](ImSession&, JsonReader& p) {
        const QString first = p.text(QLatin1StringView("a"));
        const QString second = p.text(QLatin1StringView("b"));
        const QString remarkOfA = p.text(QLatin1StringView("remarkOfA"));
        const QString remarkOfB = p.text(QLatin1StringView("remarkOfB"));
        if (p.failed()) {
            return OpRouter::invalid(p);
        }
        return done(a.setFriendship(first, second, remarkOfA, remarkOfB));
    });
    router.add(QStringLiteral("admin.removeFriendship"), admin, [&a](ImSession&, JsonReader& p) {
        const QString first = p.text(QLatin1StringView("a"));
        const QString second = p.text(QLatin1StringView("b"));
        if (p.failed()) {
            return OpRouter::invalid(p);
        }
        return done(a.removeFriendship(first, second));
    });
    router.add(QStringLiteral("admin.setRemark"), admin, [&a](ImSession&, JsonReader& p) {
        const QString owner = p.text(QLatin1StringView("owner"));
        const QString friendId = p.text(QLatin1StringView("friend"));
        const QString remark = p.text(QLatin1StringView("remark"));
        if (p.failed()) {
            return OpRouter::invalid(p);
        }
        return done(a.setRemark(owner, friendId, remark));
    });
    router.add(QStringLiteral("admin.setBlacklist"), admin, [&a](ImSession&, JsonReader& p) {
        const QString owner = p.text(QLatin1StringView("owner"));
        const QString blocked = p.text(QLatin1StringView("blocked"));
        // A request that leaves "on" out passes true, so switching the entry off needs an explicit
        // false.
        const bool on = p.boolean(QLatin1StringView("on"), true);
        if (p.failed()) {
            return OpRouter::invalid(p);
        }
        return done(a.setBlacklist(owner, blocked, on));
    });
    router.add(QStringLiteral("admin.injectMessage"), admin, [&a](ImSession&, JsonReader& p) {
        // Both targets are read and handed over as they are. This handler does not choose between
        // toUser and toGroup; that is left to injectMessage.
        ImAdmin::Injection injection;
        injection.from = p.text(QLatin1StringView("from"));
        injection.toUser = p.text(QLatin1StringView("toUser"));
        injection.toGroup = p.text(QLatin1StringView("toGroup"));
        injection.cloudCustomData = p.optionalText(QLatin1StringView("cloudCustomData"));
        // Without a "message" object the injection keeps its default message, and the same holds
        // for "options" below. Neither absence is refused here.
        if (const auto message = p.object(QLatin1StringView("message"))) {
            JsonReader inner = p.child(*message);
            injection.message = ::im::readMessage(inner);
        }
        if (const auto options = p.object(QLatin1StringView("options"))) {
            JsonReader inner = p.child(*options);
            injection.options = ::im::readSendOptions(inner);
        }
        // Only the outer reader is asked, and only after the nested ones have been used, so this
        // check must stay below both blocks.
        if (p.failed()) {
            return OpRouter::invalid(p);
        }
        const auto msgID = a.injectMessage(injection);
        // The value is dereferenced only when the injection succeeded; on failure an empty object
        // stands in, which done() does not use.
        return done(msgID, msgID.ok() ? QJsonObject{{QStringLiteral("msgID"), *msgID.data}}
                                      : QJsonObject{});
    });
    router.add(QStringLiteral("admin.createGroup"), admin, [&a](ImSession&, JsonReader& p) {
        const QString owner = p.text(QLatin1StringView("ownerId"));
        // A missing "params" is read as an empty object, so readCreateGroupParams meets absent
        // fields and treats them by its own rules.
        JsonReader inner = p.child(p.object(QLatin1StringView("params")).value_or(QJsonObject{}));
        const auto params = ::im::readCreateGroupParams(inner);
        if (p.failed()) {
            return OpRouter::invalid(p);
        }
        const auto id = a.createGroup(owner, params);
        return done(id,
                    id.ok() ? QJsonObject{{QStringLiteral("groupID"), *id.data}} : QJsonObject{});
    });
    router.add(QStringLiteral("admin.addMembers"), admin, [&a](ImSession&, JsonReader& p) {
        const QString groupId = p.text(QLatin1StringView("groupId"));
        const QStringList userIds = p.textList(QLatin1StringView("userIds"));
        if (p.failed()) {
            return OpRouter::invalid(p);
        }
        // An ok answer means that the call as a whole was carried out; what became of the users is
        // told by the entries of "results", which a client has to look at as well.
        const auto results = a.addMembers(groupId, userIds);
        return done(results, results.ok() ? QJsonObject{{QStringLiteral("results"),
                                                         ::im::toJsonArray(*results.data)}}
                                          : QJsonObject{});
    });
    router.add(QStringLiteral("admin.setNameCard"), admin, [&a](ImSession&, JsonReader& p) {
        const QString groupId = p.text(QLatin1StringView("groupId"));
        const QString userId = p.text(QLatin1StringView("userId"));
        const QString nameCard = p.text(QLatin1StringView("nameCard"));
        if (p.failed()) {
            return OpRouter::invalid(p);
        }
        return done(a.setNameCard(groupId, userId, nameCard));
    });
    router.add(QStringLiteral("admin.deleteConversation"), admin, [&a](ImSession&, JsonReader& p) {
        const QString userId = p.text(QLatin1StringView("userId"));
        const QString conversationID = p.text(QLatin1StringView("conversationID"));
        if (p.failed()) {
            return OpRouter::invalid(p);
        }
        return done(a.deleteConversation(userId, conversationID));
    });
    router.add(QStringLiteral("admin.setPolicy"), admin, [&a](ImSession&, JsonReader& p) {
        // Fields that the request leaves out keep the state of a fresh Policy, so the call
        // receives just what the request named.
        ImAdmin::Policy policy;
        policy.friendsOnly = p.optionalBoolean(QLatin1StringView("friendsOnly"));
        policy.recallLimitSeconds = p.optionalInteger(QLatin1StringView("recallLimitSeconds"));
        if (const auto size = p.optionalInteger(QLatin1StringView("memberPageSize"))) {
            // Clamped while still 64 bits wide, then narrowed. A size of 0 becomes 1 and 5000
            // becomes 1000; narrowing first could turn 4294967297 into 1 instead of 1000. An
            // out-of-range size is thus adjusted and not refused.
            policy.memberPageSize = static_cast<int>(std::clamp<qint64>(*size, 1, 1000));
        }
        if (p.failed()) {
            return OpRouter::invalid(p);
        }
        a.setPolicy(policy);
        return OpRouter::ok();
    });
    router.add(QStringLiteral("admin.setClock"), admin, [&a](ImSession&, JsonReader& p) {
        const qint64 offset = p.integer(QLatin1StringView("offsetSeconds"));
        if (p.failed()) {
            return OpRouter::invalid(p);
        }
        a.setClockOffset(offset);
        return OpRouter::ok();
    });
    // Takes no parameters, so the reader is left unnamed and anything sent along is ignored.
    router.add(QStringLiteral("admin.reset"), admin, [&a](ImSession&, JsonReader&) {
        a.reset();
        return OpRouter::ok();
    });
}

} // namespace localserver::im
