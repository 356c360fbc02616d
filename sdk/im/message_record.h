#pragma once

#include "im/im_enums.h"
#include "im/message_elements.h"
#include "im/send_options.h"
#include "im/user_records.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <variant>

namespace im {

// What a reply points at; the application shows replies from cloud data, so this is metadata.
struct QuoteRef {
    QString msgID;
    QString sender;
    QString seq;
    qint64 timestamp = 0;
    QString abstractText;

    friend bool operator==(const QuoteRef&, const QuoteRef&) = default;
};

using MessageElement =
    std::variant<std::monostate, TextElem, CustomElem, ImageElem, SoundElem, VideoElem, FileElem,
                 LocationElem, FaceElem, GroupTipsElem, MergerElem>;

template <class E> struct ElemTypeOf;
template <> struct ElemTypeOf<TextElem> : std::integral_constant<ElemType, ElemType::Text> {};
template <> struct ElemTypeOf<CustomElem> : std::integral_constant<ElemType, ElemType::Custom> {};
template <> struct ElemTypeOf<ImageElem> : std::integral_constant<ElemType, ElemType::Image> {};
template <> struct ElemTypeOf<SoundElem> : std::integral_constant<ElemType, ElemType::Sound> {};
template <> struct ElemTypeOf<VideoElem> : std::integral_constant<ElemType, ElemType::Video> {};
template <> struct ElemTypeOf<FileElem> : std::integral_constant<ElemType, ElemType::File> {};
template <>
struct ElemTypeOf<LocationElem> : std::integral_constant<ElemType, ElemType::Location> {};
template <> struct ElemTypeOf<FaceElem> : std::integral_constant<ElemType, ElemType::Face> {};
template <>
struct ElemTypeOf<GroupTipsElem> : std::integral_constant<ElemType, ElemType::GroupTips> {};
template <> struct ElemTypeOf<MergerElem> : std::integral_constant<ElemType, ElemType::Merger> {};

// One message as the viewing user sees it. A plain value: copies share their texts and lists,
// and the application changes a record only by changing its own copy.
struct MessageRecord {
    QString id;
    QString msgID;
    QString seq = QStringLiteral("0");
    quint32 random = 0;
    qint64 timestamp = 0;
    qint64 clientTime = 0;
    MessageStatus status = MessageStatus::Sending;
    bool isSelf = false;
    bool isRead = false;
    bool needReadReceipt = false;
    bool isPeerRead = false;
    QString userID;
    QString groupID;
    QString sender;
    QString nickName;
    QString faceUrl;
    QString nameCard;
    int senderRole = member_role::kNone;
    QString friendRemark;
    QString cloudCustomData;
    QStringList groupAtUserList;
    ElemType elemType = ElemType::None;
    MessageElement element;
    std::optional<QuoteRef> quote;
    std::optional<UserProfile> revoker;
    QString revokeReason;
    std::optional<OfflinePushInfo> offlinePushInfo;
    bool onlineUserOnly = false;
    bool excludedFromUnreadCount = false;
    bool excludedFromLastMessage = false;
    int riskTypeIdentified = 0;
    // Set by the service alone, on messages the backend sent through the administrator
    // interface; a user's send never carries it. Readers of backend-only custom messages (the
    // friend-request signal, the friend-accepted notice, group to-do events) trust them only
    // with it.
    bool sentByService = false;

    // "group_" + groupID when it is set, else "c2c_" + userID.
    QString conversationId() const;
    ConversationType conversationType() const;
    bool isRecalled() const { return status == MessageStatus::Recalled; }
    // The one status also answers for the "UI status" some readers ask for.
    MessageStatus uiStatus() const { return status; }
    qint64 seqNumber() const { return seq.toLongLong(); }

    template <class E> const E* elem() const { return std::get_if<E>(&element); }

    template <class E> void setElement(E value)
    {
        elemType = ElemTypeOf<E>::value;
        element = std::move(value);
    }

    // Element kinds without a struct of their own (group report, streamed message).
    void setLabelOnlyElement(ElemType type)
    {
        elemType = type;
        element = std::monostate{};
    }

    friend bool operator==(const MessageRecord&, const MessageRecord&) = default;
};

inline constexpr auto kC2cPrefix = "c2c_";
inline constexpr auto kGroupPrefix = "group_";

QString c2cConversationId(const QString& userId);
QString groupConversationId(const QString& groupId);

// Splits a conversation id into its kind and the peer or group id; None for any other text.
struct ConversationTarget {
    ConversationType type = ConversationType::None;
    QString id;
};
ConversationTarget parseConversationId(const QString& conversationId);

} // namespace im
