#pragma once

#include "im/message_record.h"

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>
#include <optional>

class AppLocalizations;

// The actions of the message menu, in the order they are listed.
enum class ChatMessageAction {
    reply,
    copy,
    copyImage,
    saveAs,
    forward,
    favorite,
    translate,
    pin,
    todo,
    multiSelect,
    revoke,
};

// Which entries the menu shows; exactly one of Copy and Copy Image is always there.
struct ChatMessageMenuFlags {
    bool showReply = false;
    bool showCopyImage = false;
    bool showSaveAs = false;
    bool showForward = false;
    bool showFavorite = false;
    bool showTranslate = false;
    bool showPin = false;
    bool showTodo = false;
    bool showMultiSelect = false;
    bool showRevoke = false;

    friend bool operator==(const ChatMessageMenuFlags&, const ChatMessageMenuFlags&) = default;
};

// The entries of `flags` in the menu's fixed order.
QList<ChatMessageAction> chatMessageMenuEntries(const ChatMessageMenuFlags& flags);
// The text key and icon name of an entry.
QString chatMessageActionTextKey(ChatMessageAction action);
QString chatMessageActionIcon(ChatMessageAction action);
// The entries of the menu as the menu view shows them: {"action", "label", "icon"}.
QVariantList chatMessageMenuViewEntries(const ChatMessageMenuFlags& flags,
                                        const AppLocalizations& texts);

// Whether a message can be forwarded, favourited, quoted or selected: it has a server id, it is
// neither sending nor failed (by the chat's send status of its key, else its own), and it is a
// text or carries a chat file.
bool isForwardableChatMessage(const im::MessageRecord& message, int sendStatus);

// The menu of one message of the chat page. `sendStatus` is the chat's outgoing send status of
// its key (0 when none). Pin is offered only with a server id, since the pin names the message
// by it for every member.
ChatMessageMenuFlags chatPageMenuFlags(const im::MessageRecord& message, const QString& key,
                                       int sendStatus, qint64 nowSeconds);

// The menu of a record of a merged history: Copy or Copy Image, Save As for files, Translate for
// translatable text when the history can be translated.
ChatMessageMenuFlags mergedRecordMenuFlags(const im::MessageRecord& record, bool canTranslate);

// Where the menu panel goes, in window coordinates.
struct ChatMenuPlacementInput {
    bool isSelf = false;
    QRectF bubbleRect;
    std::optional<QPointF> tapPosition;
    QSizeF windowSize;
    qreal insetTop = 0;
    qreal insetBottom = 0;
    int entryCount = 1;
};

struct ChatMenuPlacement {
    QPointF topLeft;
    qreal width = 0;
    // The height placed with; the entries scroll when they need more.
    qreal height = 0;
    bool scrolls = false;
};

inline constexpr qreal kChatMenuWidth = 140;
inline constexpr qreal kChatMenuEntryHeight = 44;

ChatMenuPlacement resolveChatMenuPlacement(const ChatMenuPlacementInput& input);

// The preview lines of a merged forward of `messages` (sorted): the first five, each "sender:
// text" cut to 100 UTF-16 units without an ellipsis.
QStringList buildMergedAbstracts(const QList<im::MessageRecord>& messages,
                                 const std::function<QString(const im::MessageRecord&)>& senderName,
                                 const AppLocalizations& texts);

// Oldest first by time stamp (an absent one counts as 0), keeping the order of equal times.
QList<im::MessageRecord> sortedForForward(QList<im::MessageRecord> messages);
