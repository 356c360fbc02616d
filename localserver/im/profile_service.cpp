/*
 * Answers profile and friend lookups and writes changes to profiles, friendships and remarks,
 * telling the users who see them. A change reads the old value first, so that writing the same
 * profile or remark again tells nobody. News travels two ways: as a friendInfoChanged event stored
 * through the hub, and as a republished conversation row. The public change methods open no
 * transaction themselves; updateSelfProfile wraps changeProfile in one.
 */
#include "localserver/im/profile_service.h"

#include "im/im_codes.h"
#include "im/wire_json.h"
#include "localserver/im/conversation_rows.h"
#include "localserver/im/im_core.h"
#include "localserver/im/im_session.h"

#include <QJsonArray>

namespace localserver::im {

namespace code = ::im::code;

ProfileService::ProfileService(ImCore& core, ConversationRows& rows)
    : m_core(core)
    , m_rows(rows)
{}

void ProfileService::registerOps(OpRouter& router)
{
    using namespace std::placeholders;
    router.add(QStringLiteral("fetchUsersInfo"), OpRouter::Access::User,
               std::bind(&ProfileService::fetchUsersInfo, this, _1, _2));
    router.add(QStringLiteral("fetchFriendsInfo"), OpRouter::Access::User,
               std::bind(&ProfileService::fetchFriendsInfo, this, _1, _2));
    router.add(QStringLiteral("updateSelfProfile"), OpRouter::Access::User,
               std::bind(&ProfileService::updateSelfProfile, this, _1, _2));
}

OpResult ProfileService::fetchUsersInfo(ImSession&, ::im::JsonReader& params)
{
    const QStringList ids = params.textList(QLatin1StringView("userIds"));
    if (params.failed()) {
        return OpRouter::invalid(params);
    }
    // The cap counts ids as sent, repeats included: 100 pass, 101 are refused as a whole.
    if (ids.size() > 100) {
        return OpRouter::fail(code::kInvalidParameter, QStringLiteral("at most 100 users"));
    }
    QJsonArray profiles;
    for (const auto& id : ids) {
        // Ids without a profile are left out, so the answer can be shorter than the request and
        // must be matched by id, not by position.
        if (const auto profile = m_core.users().profile(id)) {
            profiles.append(::im::toJson(*profile));
        }
    }
    return OpRouter::ok({{QStringLiteral("profiles"), profiles}});
}

OpResult ProfileService::fetchFriendsInfo(ImSession& session, ::im::JsonReader& params)
{
    const QStringList ids = params.textList(QLatin1StringView("userIds"));
    if (params.failed()) {
        return OpRouter::invalid(params);
    }
    if (ids.size() > 100) {
        return OpRouter::fail(code::kInvalidParameter, QStringLiteral("at most 100 users"));
    }
    QJsonArray results;
    // Unlike fetchUsersInfo, each id gets an entry, in the order asked; a user without a profile
    // is shown with the id alone.
    for (const auto& id : ids) {
        ::im::FriendInfoResult result;
        result.userID = id;
        result.friendInfo.userID = id;
        result.friendInfo.userProfile =
            m_core.users().profile(id).value_or(::im::UserProfile{id, {}, {}});
        // The remark doubles as the friendship test: no value means not a friend and gives
        // resultCode 1, while an empty remark still counts as a friend.
        if (const auto remark = m_core.users().remark(session.userId(), id)) {
            result.friendInfo.friendRemark = *remark;
        } else {
            result.resultCode = 1;
        }
        results.append(::im::toJson(result));
    }
    return OpRouter::ok({{QStringLiteral("results"), results}});
}

OpResult ProfileService::updateSelfProfile(ImSession& session, ::im::JsonReader& params)
{
    const auto nickName = params.optionalText(QLatin1StringView("nickName"));
    const auto faceUrl = params.optionalText(QLatin1StringView("faceUrl"));
    if (params.failed()) {
        return OpRouter::invalid(params);
    }
    // QString::size counts UTF-16 units, so a nickname of 256 units passes, and an emoji outside
    // the basic plane uses up two of them. An absent value skips its check.
    if ((nickName && nickName->size() > kMaxNickNameLength) ||
        (faceUrl && faceUrl->size() > kMaxUrlLength)) {
        return OpRouter::fail(code::kInvalidParameter, QStringLiteral("profile value too long"));
    }
    m_core.transact([&] { changeProfile(session.userId(), nickName, faceUrl); });
    return OpRouter::ok();
}

void ProfileService::changeProfile(const QString& userId, const std::optional<QString>& nickName,
                                   const std::optional<QString>& faceUrl)
{
    const auto before = m_core.users().profile(userId);
    m_core.users().setProfile(userId, nickName, faceUrl, m_core.now());
    // Read back instead of built from the arguments, because either argument may be absent and the
    // events carry the whole profile.
    const auto after = m_core.users().profile(userId);
    if (before && after && *before == *after) {
        return;
    }
    // Each event carries the remark that this owner keeps for the user, so the record is built
    // anew for each friend.
    for (const auto& [owner, remark] : m_core.users().friendOwners(userId)) {
        m_core.hub().store(
            owner, QStringLiteral("friendInfoChanged"),
            {{QStringLiteral("friends"),
              QJsonArray{::im::toJson(::im::FriendRecord{userId, remark, *after})}}});
    }
    // These owners need not be friends of the user: having a one-to-one conversation with them is
    // enough.
    for (auto row : m_core.conversations().rowsWithTarget(::im::ConversationType::C2c, userId)) {
        m_rows.publish(row, false);
    }
}

void ProfileService::tellOwner(const QString& owner, const QString& friendId, const QString& remark)
{
    const auto profile =
        m_core.users().profile(friendId).value_or(::im::UserProfile{friendId, {}, {}});
    m_core.hub().store(owner, QStringLiteral("friendInfoChanged"),
                       {{QStringLiteral("friends"),
                         QJsonArray{::im::toJson(::im::FriendRecord{friendId, remark, profile})}}});
    // A missing row is not created; an owner without this conversation gets the event alone.
    if (auto row = m_core.conversations().row(owner, ::im::c2cConversationId(friendId))) {
        m_rows.publish(*row, false);
    }
}

void ProfileService::setFriendship(const QString& a, const QString& b, const QString& remarkOfA,
                                   const QString& remarkOfB)
{
    const qint64 now = m_core.now();
    m_core.users().ensure(a, now);
    m_core.users().ensure(b, now);
    // One pass per direction: `remarkOfA` is the remark a keeps for b, so a is the owner in the
    // first pass and b in the second.
    for (const auto& [owner, friendId, remark] :
         {std::tuple{a, b, remarkOfA}, std::tuple{b, a, remarkOfB}}) {
        const auto before = m_core.users().remark(owner, friendId);
        m_core.users().setFriend(owner, friendId, remark);
        // No earlier remark means the friendship is new, which is told even when the remark is
        // empty.
        if (!before || *before != remark) {
            tellOwner(owner, friendId, remark);
        }
    }
}

void ProfileService::removeFriendship(const QString& a, const QString& b)
{
    for (const auto& [owner, friendId] : {std::pair{a, b}, std::pair{b, a}}) {
        // Each direction is removed on its own, and only one that was really removed republishes
        // its row. No friendInfoChanged event is stored here.
        if (m_core.users().removeFriend(owner, friendId)) {
            if (auto row = m_core.conversations().row(owner, ::im::c2cConversationId(friendId))) {
                m_rows.publish(*row, false);
            }
        }
    }
}

bool ProfileService::setRemark(const QString& owner, const QString& friendId, const QString& remark)
{
    const auto before = m_core.users().remark(owner, friendId);
    // setFriend is also how setFriendship makes a friend, so without this check setting a remark
    // could create a one-sided friendship.
    if (!before) {
        return false;
    }
    if (*before != remark) {
        m_core.users().setFriend(owner, friendId, remark);
        tellOwner(owner, friendId, remark);
    }
    return true;
}

} // namespace localserver::im
