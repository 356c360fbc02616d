#pragma once

#include "core/state/provider_container.h"
#include "features/chat/models/chat_reply.h"
#include "features/chat/models/chat_state.h"
#include "features/chat/providers/chat_notifier.h"
#include "features/chat/utils/chat_message_preview.h"
#include "features/chat/utils/chat_near_bottom.h"
#include "features/conversation/models/chat_target.h"

#include <QAbstractItemModel>
#include <QCoroTask>
#include <QHash>
#include <QJSValue>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QQuickItem>
#include <QString>
#include <QTimer>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

class ActiveChatNotifier;
class AppLocalizations;
class ChatRowModel;

// The chat page of one conversation without pixels: its header (title, mute bell, work-group
// line, whether chat info can be opened), which body shows (a spinner, a load error with Retry,
// the empty hint or the list), the rows of the message list, the new-messages banner, and every
// handler of the page: the first-frame step, leaving, scrolling and the near-bottom rule,
// loading older messages, bringing a highlighted message into view and clearing it 2 s later,
// locating the message the page was opened with, taps on bubbles (time, files, the gallery,
// cards, avatars, retries) and the toasts of failures.
//
// A page shows one conversation for its whole life: `target` is read once, when the page is
// complete; a later value is ignored, and the pane and the router make a new page for another
// conversation, so nothing of one chat's view state reaches another.
//
// The chat holder's operations are reachable here for every part of the page: each runs the
// holder's coroutine and answers the optional callback with (ok, errorKey) once it ends, and
// only while the page still exists.
class ChatPageState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(QVariant target READ targetValue WRITE setTarget NOTIFY targetChanged)
    Q_PROPERTY(
        QString locateMessageId READ locateMessageId WRITE setLocateMessageId NOTIFY inputsChanged)
    Q_PROPERTY(bool embedded READ embedded WRITE setEmbedded NOTIFY inputsChanged)
    Q_PROPERTY(ChatNotifier* chat READ chat NOTIFY ready)
    Q_PROPERTY(QAbstractItemModel* rows READ rows NOTIFY ready)
    Q_PROPERTY(bool workGroup READ isWorkGroup NOTIFY targetChanged)
    Q_PROPERTY(QString title READ title NOTIFY titleChanged)
    Q_PROPERTY(bool muted READ muted NOTIFY mutedChanged)
    Q_PROPERTY(Body body READ body NOTIFY bodyChanged)
    Q_PROPERTY(QString bodyText READ bodyText NOTIFY bodyChanged)
    Q_PROPERTY(int newMessageCount READ newMessageCount NOTIFY newMessagesChanged)
    Q_PROPERTY(QString newMessagesText READ newMessagesText NOTIFY newMessagesChanged)
    Q_PROPERTY(bool infoPageAvailable READ infoPageAvailable NOTIFY ready)
    Q_PROPERTY(bool profilePageAvailable READ profilePageAvailable NOTIFY ready)
    Q_PROPERTY(bool todoPageAvailable READ todoPageAvailable NOTIFY ready)
    // The to-do holder and the member holder of a work group; null in a one-to-one chat.
    Q_PROPERTY(QObject* todos READ todos NOTIFY ready)
    Q_PROPERTY(QObject* members READ members NOTIFY ready)
    // The reply being composed: {"messageId", "conversationId", "senderName", "preview"}, empty
    // when none.
    Q_PROPERTY(QVariantMap replyDraft READ replyDraftValue NOTIFY replyDraftChanged)
    // How long the scroll to a highlighted message takes.
    Q_PROPERTY(int jumpAnimationMs READ jumpAnimationMs CONSTANT)

public:
    enum class Body { Loading, Error, Empty, List };
    Q_ENUM(Body)

    // How long a brought-into-view message keeps its highlight, after the scroll's animation.
    static constexpr int kJumpAnimationMs = 280;
    static constexpr int kHighlightMs = 2000;
    static int jumpAnimationMs() { return kJumpAnimationMs; }

    explicit ChatPageState(QObject* parent = nullptr);
    ~ChatPageState() override;

    void classBegin() override {}
    void componentComplete() override;

    QVariant targetValue() const { return QVariant::fromValue(m_target); }
    void setTarget(const QVariant& target);
    const ChatTarget& target() const { return m_target; }
    QString locateMessageId() const { return m_locateMessageId; }
    void setLocateMessageId(const QString& id);
    bool embedded() const { return m_embedded; }
    void setEmbedded(bool embedded);

    ChatNotifier* chat() const { return m_chat; }
    ProviderContainer* container() const { return m_container; }
    // The texts of the interface language.
    const AppLocalizations& texts() const;
    QAbstractItemModel* rows() const;
    ChatRowModel* rowModel() const { return m_rows.get(); }
    bool isWorkGroup() const { return m_target.kind == ChatKind::workGroup; }
    QString title() const { return m_title; }
    bool muted() const { return m_muted; }
    Body body() const;
    QString bodyText() const;
    int newMessageCount() const;
    QString newMessagesText() const;
    bool infoPageAvailable() const;
    bool profilePageAvailable() const;
    bool todoPageAvailable() const;
    QObject* todos() const;
    QObject* members() const;

    // The first-frame step: the chat becomes the active one, the mute flag is loaded, the
    // message to locate is looked for, and the peer's profile or the group's members are
    // refreshed. `context` is the page, over which toasts and dialogs show.
    Q_INVOKABLE void enter(QQuickItem* context);

    // The list moved (`ended` once it comes to rest): its offset from the newest end and its
    // largest offset (with `laidOut` false before the first layout), and the first and last row
    // on screen (-1 when none).
    Q_INVOKABLE void scrolled(qreal offset, qreal maxExtent, bool laidOut, int firstVisibleRow,
                              int lastVisibleRow, bool ended);
    bool isNearBottom() const;
    // The new-messages banner's tap.
    Q_INVOKABLE void showNewMessages();
    // The error body's Retry.
    Q_INVOKABLE void retryLoad();

    // Taps on rows.
    Q_INVOKABLE void toggleTime(int row);
    Q_INVOKABLE void toggleComparison(int row);
    Q_INVOKABLE void openFile(int row);
    Q_INVOKABLE void openContactCard(int row);
    Q_INVOKABLE void openSenderProfile(int row);
    Q_INVOKABLE void openMentionProfile(int row, const QString& userId);
    Q_INVOKABLE void retrySend(int row);
    Q_INVOKABLE void retryUpload(int row);
    Q_INVOKABLE void openTodoPage();
    // A long press or secondary click on the bubble of `row`: asks for the message's action menu
    // (messageMenuRequested) with the bubble's window rectangle, whether the message is the
    // user's own and, from a text bubble, the pointer's window position and the translation
    // under it.
    Q_INVOKABLE void requestMessageMenu(int row, const QRectF& bubbleRect, bool isSelf,
                                        const QVariant& tapPosition, const QString& translatedText);
    Q_INVOKABLE void openInfoPage();
    // A tap on a merged-forward card: asks for its history (mergedHistoryRequested).
    Q_INVOKABLE void requestMergedHistory(int row);

    // The image gallery of a tapped image row: {"images": [...], "initialIndex": n}, each image
    // as {"fileId", "fileName", "contentType", "checksum", "conversationId", "publicUrl"}.
    Q_INVOKABLE QVariantMap galleryFor(int row) const;

    // The reply being composed and the key of the message it quotes.
    const std::optional<ChatReply>& replyDraft() const { return m_replyDraft; }
    QVariantMap replyDraftValue() const;
    QString replyToMessageKey() const { return m_replyToMessageKey; }
    // Starts a reply to the loaded message with `key`: only a message with a server id and a
    // preview can be quoted. False, and the draft unchanged, otherwise.
    Q_INVOKABLE bool beginReply(const QString& key);
    Q_INVOKABLE void cancelReply();
    // Puts back a reply whose send failed before it was shown; its message may be loaded no more.
    void restoreReply(const ChatReply& reply, const QString& key);
    QString replyConversationId() const;
    // What a reply or a pin is made from; none without a one-line text or a sender name.
    std::optional<ChatMessagePreview> messagePreview(const im::MessageRecord& message) const;
    // The loaded message with that key, or null.
    const im::MessageRecord* loadedMessage(const QString& key) const;

    // The translation button and the composer's translation tool: asks for the chat's
    // translation settings sheet (translationSettingsRequested).
    Q_INVOKABLE void openTranslationSettings() { Q_EMIT translationSettingsRequested(); }

    // The holder's operations for the parts of the page.
    Q_INVOKABLE void sendText(const QString& text, const QJSValue& done = {});
    Q_INVOKABLE void sendFile(const QString& localPath, const QString& fileName,
                              const QJSValue& done = {});
    Q_INVOKABLE void sendContactCard(const QString& userId, const QString& nickname,
                                     const QString& avatarUrl, const QJSValue& done = {});
    Q_INVOKABLE void jumpToMessage(const QString& messageId, const QJSValue& done = {});
    Q_INVOKABLE void pinMessage(const QString& messageId, const QString& senderName,
                                const QString& content, const QJSValue& done = {});
    Q_INVOKABLE void unpinMessage(const QJSValue& done = {});
    Q_INVOKABLE void revokeMessage(const QString& key, const QJSValue& done = {});
    // Marks the message expanded, then translates it on demand.
    Q_INVOKABLE void translateMessage(const QString& key, const QJSValue& done = {});
    Q_INVOKABLE void applyTranslationSettings(bool autoTranslate,
                                              bool comparisonTranslationExpanded, bool showOriginal,
                                              const QString& targetLanguage,
                                              const QJSValue& done = {});

Q_SIGNALS:
    void targetChanged();
    void inputsChanged();
    void ready();
    void titleChanged();
    void mutedChanged();
    void bodyChanged();
    void newMessagesChanged();
    void replyDraftChanged();
    void translationSettingsRequested();
    // The view moves to the newest end once it has laid out what changed.
    void scrollToLatestRequested();
    // The view brings the row of the message with `key` into the middle, animated over 280 ms.
    void bringIntoViewRequested(const QString& key);
    // The action menu of the message with `key`, at `anchor`: {"bubbleRect", "isSelf"} and,
    // from a text bubble, {"tapPosition", "translatedText"} (absent when none).
    void messageMenuRequested(const QString& key, const QVariantMap& anchor);
    // The history inside the merged-forward message with `key`.
    void mergedHistoryRequested(const QString& key);

private:
    using Operation = std::function<QCoro::Task<void>()>;

    QQuickItem* context() const;
    void onChatState(const ChatState& previous, const ChatState& next, bool first);
    void refreshTitle();
    void refreshMuteFromList();
    QCoro::Task<void> fetchMuted();
    void locateInitialMessageIfReady();
    QCoro::Task<void> locateInitialMessage(QString id);
    static QCoro::Task<bool> findMessage(QPointer<ChatNotifier> chat, QString id);
    void bringHighlightIntoView(const QString& id);
    void scheduleLoadOlder();
    void scrollToLatest();
    QCoro::Task<void> downloadFile(int row);
    QCoro::Task<void> openGallery(QVariantMap gallery);
    void openUserProfile(const QString& userId, const QString& displayName,
                         const QString& avatarUrl, const QString& groupNickname);
    // Runs `operation` and answers `done` with (ok, errorKey); `onFailure` runs on a failure
    // while the page stands.
    void run(const QString& name, Operation operation, QJSValue done,
             std::function<void(const QString& errorKey)> onFailure = {});
    void showErrorToast(const QString& key);
    void showInfoToast(const QString& text);

    ChatTarget m_target;
    bool m_targetSet = false;
    QString m_locateMessageId;
    bool m_embedded = false;
    ProviderContainer* m_container = nullptr;
    QPointer<ChatNotifier> m_chat;
    QPointer<ActiveChatNotifier> m_activeChat;
    std::unique_ptr<ChatRowModel> m_rows;
    QPointer<QQuickItem> m_context;
    QString m_title;
    bool m_muted = false;
    bool m_entered = false;
    bool m_muteFetchStarted = false;
    bool m_initialMessageLocated = false;
    bool m_loadOlderScheduled = false;
    std::optional<QString> m_timeShownKey;
    std::optional<ChatReply> m_replyDraft;
    QString m_replyToMessageKey;
    QHash<QString, bool> m_comparisonOverrides;
    chat_near_bottom::ScrollPosition m_position;
    std::optional<chat_near_bottom::VisibleRows> m_visibleRows;
    // Each jump's number: its highlight timer clears only the highlight it brought into view.
    int m_jumpSeq = 0;
    QTimer m_highlightTimer;
    QString m_highlightTimerKey;
    ProviderSubscription m_chatSubscription;
    ProviderSubscription m_listSubscription;
    ProviderSubscription m_contactsSubscription;
    ProviderSubscription m_profilesSubscription;
    ProviderSubscription m_namesSubscription;
    ProviderSubscription m_localeSubscription;
};
