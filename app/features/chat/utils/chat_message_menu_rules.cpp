/*
 * Decides what the message menu offers and where its panel goes, and prepares messages for
 * forwarding. A record is first turned into flags, by chatPageMenuFlags for the chat page or by
 * mergedRecordMenuFlags for a merged history; the flags become an ordered list of actions, and the
 * view entries add a label and an icon to each. Placement is separate and needs just the number of
 * entries and the geometry. Nothing is stored between calls: send status and current time come in
 * as arguments.
 */
#include "features/chat/utils/chat_message_menu_rules.h"

#include "core/l10n/app_localizations.h"
#include "features/chat/models/chat_contact_card_payload.h"
#include "features/chat/models/chat_file_message_payload.h"
#include "features/chat/models/chat_state.h"
#include "features/chat/utils/chat_file_rules.h"
#include "features/chat/utils/chat_message_revoke.h"
#include "features/chat/utils/chat_message_text.h"
#include "features/chat/utils/translatable_message.h"

#include <QTextBoundaryFinder>

#include <algorithm>

namespace {

bool isImagePayload(const std::optional<ChatFileMessagePayload>& payload)
{
    return payload && isImageChatFile(payload->contentType, payload->fileName);
}

// At most `units` UTF-16 code units of the line, ending between two user-perceived characters:
// an emoji, a flag or an accented letter goes whole or not at all, and the line stays valid
// UTF-16 for the receiver. A single character longer than the limit is cut between code points.
QString cutBetweenCharacters(const QString& line, qsizetype units)
{
    // The limit must be at least 1, because the fallback below reads the unit just before it.
    if (line.size() <= units) {
        return line;
    }
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, line);
    finder.setPosition(units);
    // With a limit of 100 and an emoji filling units 99 and 100, position 100 lies inside the
    // emoji, so the cut moves back to 99.
    qsizetype cut = finder.isAtBoundary() ? units : finder.toPreviousBoundary();
    // No boundary above 0 means the first character alone is longer than the limit. Cutting at 0
    // would lose everything, so it is split, but not inside a surrogate pair.
    if (cut <= 0) {
        cut = line.at(units - 1).isHighSurrogate() ? units - 1 : units;
    }
    return line.left(cut);
}

} // namespace

QList<ChatMessageAction> chatMessageMenuEntries(const ChatMessageMenuFlags& flags)
{
    QList<ChatMessageAction> entries;
    // The sequence of the add calls is the order of the menu.
    const auto add = [&entries](bool shown, ChatMessageAction action) {
        if (shown) {
            entries.append(action);
        }
    };
    add(flags.showReply, ChatMessageAction::reply);
    add(flags.showCopyImage, ChatMessageAction::copyImage);
    // Copy has no flag of its own: it is listed whenever Copy Image is not, so flags that are all
    // false still give a menu of one entry.
    add(!flags.showCopyImage, ChatMessageAction::copy);
    add(flags.showSaveAs, ChatMessageAction::saveAs);
    add(flags.showForward, ChatMessageAction::forward);
    add(flags.showFavorite, ChatMessageAction::favorite);
    add(flags.showTranslate, ChatMessageAction::translate);
    add(flags.showPin, ChatMessageAction::pin);
    add(flags.showTodo, ChatMessageAction::todo);
    add(flags.showMultiSelect, ChatMessageAction::multiSelect);
    add(flags.showRevoke, ChatMessageAction::revoke);
    return entries;
}

QString chatMessageActionTextKey(ChatMessageAction action)
{
    // There is no default label, so a compiler with switch warnings on can point out an action
    // added without a text key. A value outside the enum gives an empty string.
    switch (action) {
    case ChatMessageAction::reply:
        return QStringLiteral("chatActionReply");
    case ChatMessageAction::copy:
        return QStringLiteral("chatActionCopy");
    case ChatMessageAction::copyImage:
        return QStringLiteral("chatActionCopyImage");
    case ChatMessageAction::saveAs:
        return QStringLiteral("chatActionSaveAs");
    case ChatMessageAction::forward:
        return QStringLiteral("chatActionForward");
    case ChatMessageAction::favorite:
        return QStringLiteral("chatActionFavorite");
    case ChatMessageAction::translate:
        return QStringLiteral("chatActionTranslate");
    case ChatMessageAction::pin:
        return QStringLiteral("chatActionPin");
    case ChatMessageAction::todo:
        return QStringLiteral("chatActionTodo");
    case ChatMessageAction::multiSelect:
        return QStringLiteral("chatActionSelect");
    case ChatMessageAction::revoke:
        return QStringLiteral("chatActionRecall");
    }
    return {};
}

QString chatMessageActionIcon(ChatMessageAction action)
{
    switch (action) {
    case ChatMessageAction::reply:
        return QStringLiteral("reply");
    case ChatMessageAction::copy:
        return QStringLiteral("copy");
    case ChatMessageAction::copyImage:
        return QStringLiteral("image");
    case ChatMessageAction::saveAs:
        return QStringLiteral("save");
    case ChatMessageAction::forward:
        return QStringLiteral("forward");
    case ChatMessageAction::favorite:
        return QStringLiteral("bookmark");
    case ChatMessageAction::translate:
        return QStringLiteral("translate");
    case ChatMessageAction::pin:
        return QStringLiteral("pin");
    case ChatMessageAction::todo:
        return QStringLiteral("todo");
    case ChatMessageAction::multiSelect:
        return QStringLiteral("checklist");
    case ChatMessageAction::revoke:
        return QStringLiteral("undo");
    }
    return {};
}

QVariantList chatMessageMenuViewEntries(const ChatMessageMenuFlags& flags,
                                        const AppLocalizations& texts)
{
    QVariantList entries;
    for (const ChatMessageAction action : chatMessageMenuEntries(flags)) {
        entries.append(
            QVariantMap{{QStringLiteral("action"), static_cast<int>(action)},
                        {QStringLiteral("label"), texts.text(chatMessageActionTextKey(action))},
                        {QStringLiteral("icon"), chatMessageActionIcon(action)}});
    }
    return entries;
}

bool isForwardableChatMessage(const im::MessageRecord& message, int sendStatus)
{
    // Either status is enough to refuse: a record marked SendFailed is not forwardable even when
    // sendStatus is 0.
    if (message.msgID.trimmed().isEmpty() || sendStatus == ChatState::kSending ||
        sendStatus == ChatState::kSendFailed || message.status == im::MessageStatus::Sending ||
        message.status == im::MessageStatus::SendFailed || isChatMessageRevoked(message)) {
        return false;
    }
    return message.elemType == im::ElemType::Text || parseChatFileMessage(message).has_value();
}

ChatMessageMenuFlags chatPageMenuFlags(const im::MessageRecord& message, const QString& key,
                                       int sendStatus, qint64 nowSeconds)
{
    const bool forwardable = isForwardableChatMessage(message, sendStatus);
    const std::optional<ChatFileMessagePayload> payload = parseChatFileMessage(message);
    ChatMessageMenuFlags flags;
    flags.showReply = forwardable && !message.msgID.isEmpty();
    // Copy Image and Save As depend on the payload alone, not on the send status. An image gets
    // both, other files get Save As.
    flags.showCopyImage = isImagePayload(payload);
    flags.showSaveAs = payload.has_value();
    flags.showForward = forwardable;
    flags.showFavorite = forwardable;
    flags.showMultiSelect = forwardable;
    flags.showTranslate = !key.isEmpty() && isTranslatableTextMessage(message);
    // A pin names the message by its server id for every member: without one there is nothing
    // the others could find.
    flags.showPin = !key.isEmpty() && !message.msgID.trimmed().isEmpty() &&
                    sendStatus != ChatState::kSending && sendStatus != ChatState::kSendFailed;
    flags.showTodo = !isChatFileMessage(message) && !isChatContactCardMessage(message);
    flags.showRevoke = !key.isEmpty() && sendStatus != ChatState::kSending &&
                       sendStatus != ChatState::kSendFailed &&
                       canRevokeChatMessage(message, nowSeconds);
    return flags;
}

ChatMessageMenuFlags mergedRecordMenuFlags(const im::MessageRecord& record, bool canTranslate)
{
    // Flags not set here stay false, so a merged record has at most three entries.
    const std::optional<ChatFileMessagePayload> payload = parseChatFileMessage(record);
    ChatMessageMenuFlags flags;
    flags.showCopyImage = isImagePayload(payload);
    flags.showSaveAs = payload.has_value();
    flags.showTranslate = canTranslate && isTranslatableTextMessage(record);
    return flags;
}

// Tries the places in turn: above the tap, below it, above the bubble, below it, and last beside
// the bubble. The first that fits wins; without a tap position the search starts at the bubble.
ChatMenuPlacement resolveChatMenuPlacement(const ChatMenuPlacementInput& input)
{
    constexpr qreal kEdge = 12;
    constexpr qreal kGap = 8;
    const qreal width = kChatMenuWidth;
    const qreal raw = kChatMenuEntryHeight * std::max(1, input.entryCount);
    // Never negative, since std::clamp below needs an upper bound that is not under its lower one.
    const qreal available =
        std::max<qreal>(0, input.windowSize.height() - input.insetTop - input.insetBottom);
    // The panel takes at most 60 percent of the free height. Example: a window 700 high with
    // insets 20 and 30 leaves 650, so the limit is 390. Ten entries need 440, are placed with 390
    // and scroll; eight need 352 and fit.
    const qreal height = std::clamp<qreal>(raw, 0, available * 0.6);
    ChatMenuPlacement placement{QPointF(), width, height, raw > available * 0.6};

    // In a window narrower than 164, the menu plus both edges, maxLeft becomes kEdge and the menu
    // stays at 12.
    const qreal maxLeft = std::max(kEdge, input.windowSize.width() - width - kEdge);
    const auto clampLeft = [&](qreal left) { return std::clamp(left, kEdge, maxLeft); };
    // upper and lower are the smallest and largest top the panel may have. In the example with ten
    // entries they are 28 and 272.
    const qreal upper = input.insetTop + kGap;
    const qreal lower = input.windowSize.height() - input.insetBottom - height - kGap;

    if (input.tapPosition) {
        const QPointF tap = *input.tapPosition;
        const qreal left = clampLeft(tap.x() - width / 2);
        // Continuing the example: a tap at y 500 gives the top 102, which fits above. A tap at 200
        // does not, but 208 fits below. A tap at 300 fits neither way and falls through to the
        // bubble.
        if (tap.y() - height - kGap >= upper) {
            placement.topLeft = QPointF(left, tap.y() - height - kGap);
            return placement;
        }
        if (tap.y() + kGap <= lower) {
            placement.topLeft = QPointF(left, tap.y() + kGap);
            return placement;
        }
    }
    const QRectF& r = input.bubbleRect;
    // The menu lines up with the right edge of an own bubble and the left edge of another's, as
    // far as the window edges allow.
    const qreal aligned = input.isSelf ? clampLeft(r.right() - width) : clampLeft(r.left());
    if (r.top() - height - kGap >= upper) {
        placement.topLeft = QPointF(aligned, r.top() - height - kGap);
        return placement;
    }
    if (r.bottom() + kGap <= lower) {
        placement.topLeft = QPointF(aligned, r.bottom() + kGap);
        return placement;
    }
    // With little free height lower can fall under upper; the inner max keeps the clamp range
    // valid and the panel then starts at upper.
    const qreal top = std::clamp(r.center().y() - height / 2, upper, std::max(upper, lower));
    const qreal side = input.isSelf ? r.left() - width - kGap : r.right() + kGap;
    // If the side has no room, the menu goes back to the aligned position and may cover the
    // bubble. An own bubble with its left edge at 150 gives side 2, less than 12, so this applies.
    const bool outside = side < kEdge || side > input.windowSize.width() - width - kEdge;
    placement.topLeft = QPointF(outside ? aligned : clampLeft(side), top);
    return placement;
}

QStringList buildMergedAbstracts(const QList<im::MessageRecord>& messages,
                                 const std::function<QString(const im::MessageRecord&)>& senderName,
                                 const AppLocalizations& texts)
{
    constexpr qsizetype kLines = 5;
    constexpr qsizetype kLineLength = 100;
    QStringList lines;
    for (qsizetype i = 0; i < messages.size() && i < kLines; ++i) {
        const im::MessageRecord& message = messages.at(i);
        // senderName must hold a callable, as calling an empty std::function throws. The name and
        // the separator count towards the length limit.
        const QString line =
            senderName(message) + QStringLiteral(": ") + resolveChatMessageText(message, texts);
        lines.append(cutBetweenCharacters(line, kLineLength));
    }
    return lines;
}

QList<im::MessageRecord> sortedForForward(QList<im::MessageRecord> messages)
{
    std::stable_sort(messages.begin(), messages.end(),
                     [](const im::MessageRecord& a, const im::MessageRecord& b) {
                         // Zero and negative times compare as equal, so such records come first in
                         // their given order. Sequence numbers play no part here, unlike in
                         // sortChatMessages.
                         return std::max<qint64>(a.timestamp, 0) < std::max<qint64>(b.timestamp, 0);
                     });
    return messages;
}
