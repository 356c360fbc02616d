#pragma once

#include "core/state/provider_container.h"
#include "features/auth/models/auth_user.h"
#include "features/chat/models/chat_contact_card_payload.h"
#include "features/chat/models/chat_file_message_payload.h"
#include "features/chat/models/chat_state.h"
#include "features/chat/models/group_todo_sync_message.h"
#include "features/conversation/models/chat_target.h"
#include "features/messages/models/conversation_peer_profile.h"
#include "im/group_records.h"

#include <QAbstractListModel>
#include <QHash>
#include <QLocale>
#include <QSet>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

class AppLocalizations;

// The rows of the chat page's message list, drawn from the bottom up: row 0 is the bottom row.
// Pending uploads come first (the last one added at the bottom), then the messages from the
// newest to the oldest, then, while older messages load, a loading row at the top.
//
// It follows the chat holder's immutable state by comparing the old and the new rows by id (a
// message's key, an upload's id), so one new message inserts one row, a page of older messages
// inserts rows at the top, a receipt or a translation changes the roles of one row, and nothing
// resets the view. A row's day separator depends on its older neighbour: a row whose neighbour
// changed is told so. Sender names, avatars and texts are derived when a view asks, from the
// contacts, peer profiles, group members, the signed-in user and the interface language, whose
// changes announce the roles they touch.
class ChatRowModel final : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The chat page state makes the rows of its chat.")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum class RowKind {
        PendingImage,
        PendingFile,
        Text,
        Image,
        File,
        ContactCard,
        Revoked,
        TodoEvent,
        FriendAccepted,
        GroupTips,
        Loading,
        Merged,
    };
    Q_ENUM(RowKind)

    enum Role {
        KindRole = Qt::UserRole + 1,
        MessageKeyRole,
        IsSelfRole,
        TextRole,
        SeparatorTextRole,
        SenderNameRole,
        AvatarUrlRole,
        AvatarInitialRole,
        ShowSenderNameRole,
        ShowTimeRole,
        TimeTextRole,
        HighlightedRole,
        SendFailedRole,
        ReadShownRole,
        TranslatableRole,
        TranslationRole,
        ComparisonExpandedRole,
        ReplyUnavailableRole,
        NoticeTextRole,
        FileNameRole,
        FileSizeTextRole,
        FileColorRole,
        FileIdRole,
        FileConversationIdRole,
        FileChecksumRole,
        FilePublicUrlRole,
        CardUserIdRole,
        CardNicknameRole,
        CardAvatarUrlRole,
        CardInitialRole,
        UploadIdRole,
        UploadProgressRole,
        UploadFailedRole,
        UploadErrorTextRole,
        UploadLocalPathRole,
        MergedTitleRole,
        MergedAbstractsRole,
        MenuOpenRole,
        SelectModeRole,
        SelectableRole,
        SelectedRole,
        // A text with mentions as rich text with tappable mentions; empty without any.
        MentionRichTextRole,
        // The quote of a reply: {"messageId", "conversationId", "senderName", "preview"}, empty
        // when the message quotes none.
        ReplyRole,
    };
    Q_ENUM(Role)

    // Asks for the profile of a sender the peer profiles do not hold yet; called at most once
    // per user id and model, on a later turn of the event loop.
    using ProfileRequester = std::function<void(const QString& userId)>;

    ChatRowModel(ProviderContainer& container, ChatTarget target, QObject* parent = nullptr);

    int count() const { return static_cast<int>(m_rows.size()); }
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Follows the chat holder's state.
    void setState(const ChatState& state);
    const ChatState& state() const { return m_state; }

    // The page's view state that rows show.
    void setTimeShownKey(const std::optional<QString>& key);
    const std::optional<QString>& timeShownKey() const { return m_timeShownKey; }
    void setComparisonOverrides(const QHash<QString, bool>& overrides);
    // The message whose action menu is open (its row is tinted), and multi-select: whether it is
    // on, which keys are selected and which messages may be; a row's tap in that mode goes to
    // `toggleSelection`, which hands it to the handler.
    void setMenuMessageKey(const QString& key);
    void setSelection(bool selectMode, const QSet<QString>& keys,
                      std::function<bool(const im::MessageRecord&, int sendStatus)> selectable,
                      std::function<void(int row)> toggle);
    Q_INVOKABLE void toggleSelection(int row);
    void setProfileRequester(ProfileRequester requester)
    {
        m_profileRequester = std::move(requester);
    }

    RowKind kindAt(int row) const;
    // The message shown in `row`, or null for another row.
    const im::MessageRecord* messageAt(int row) const;
    // The file payload of a file or image row.
    std::optional<ChatFileMessagePayload> filePayloadAt(int row) const;
    std::optional<ChatContactCardPayload> cardAt(int row) const;
    // The upload shown in `row`, or null for another row.
    const PendingFileUpload* uploadAt(int row) const;
    QString messageKeyAt(int row) const;
    // The row of the message with that key, or -1.
    Q_INVOKABLE int rowOfMessage(const QString& key) const;
    // What the row's sender label and avatar are.
    QString senderNameAt(int row) const;
    QString avatarUrlAt(int row) const;

Q_SIGNALS:
    void countChanged();

private:
    struct Row {
        RowKind kind = RowKind::Loading;
        // The message key, the upload id behind a marker, or the loading marker.
        QString id;
        im::MessageRecord message;
        PendingFileUpload upload;
        std::optional<ChatFileMessagePayload> file;
        std::optional<ChatContactCardPayload> card;
        std::optional<GroupTodoSyncMessage> todo;
        MessageTranslation translation;
        int sendStatus = 0;
        bool hasKey = false;
        bool separator = false;
        // The older neighbour's key and time the separator was computed with.
        QString olderId;
        qint64 olderTime = 0;
        bool highlighted = false;
        bool timeShown = false;
        bool comparisonExpanded = false;
        bool replyUnavailable = false;
    };

    // A row of the new state before it is compared: where its data comes from.
    struct Source {
        QString id;
        const im::MessageRecord* message = nullptr;
        const PendingFileUpload* upload = nullptr;
        // The older message, for the separator.
        const im::MessageRecord* older = nullptr;
        QString olderId;
    };

    // What a state change may have changed beyond each row's own record.
    struct Changes {
        bool all = true;
        // The messages differ from the last state's: a row's record is compared with its source.
        bool messages = true;
        bool translations = true;
        bool sendStatus = true;
        bool recalled = true;
        bool expandedDefault = true;
    };

    // How a row changed: not at all, in some roles, or wholly (its kind).
    struct RowChange {
        bool changed = false;
        // Another view shows the row now (a recalled message): a view keeps the delegate it
        // chose for a row, so the row is removed and inserted again.
        bool kindChanged = false;
        QList<int> roles;
    };

    // Who sent the message of a row, with what the labels are made from.
    struct Sender {
        const im::MessageRecord* message = nullptr;
        bool own = false;
        QString id;
        std::optional<im::GroupMember> member;
        std::optional<AuthUser> user;
    };

    std::optional<Sender> senderAt(int row) const;
    std::optional<ConversationPeerProfile> profileOf(const QString& userId) const;
    QList<Source> sourcesOf(const ChatState& state) const;
    Row makeRow(const Source& source, const ChatState& state) const;
    // Fills the fields of `row` that follow the state and the page.
    RowChange refresh(Row& row, const Source& source, const ChatState& state,
                      const Changes& changes) const;
    void applyWindow(int start, const QList<Source>& window, int suffix, const ChatState& state);
    void announceAll(const QList<int>& roles);
    void senderContextChanged();
    QSet<QString> collectRecalledIds(const ChatState& state) const;

    const AppLocalizations& texts() const;
    bool isWorkGroup() const;
    std::optional<im::GroupMember> memberOf(const QString& userId) const;
    QString revokedText(const Row& row) const;
    QString noticeText(const Row& row) const;
    void requestProfile(const QString& userId) const;

    ProviderContainer& m_container;
    const ChatTarget m_target;
    ChatState m_state;
    QList<Row> m_rows;
    QSet<QString> m_recalledIds;
    std::optional<QString> m_timeShownKey;
    QHash<QString, bool> m_comparisonOverrides;
    QString m_menuMessageKey;
    bool m_selectMode = false;
    QSet<QString> m_selectedKeys;
    std::function<bool(const im::MessageRecord&, int)> m_selectable;
    std::function<void(int)> m_toggleSelection;
    QLocale m_locale;
    ProfileRequester m_profileRequester;
    mutable QSet<QString> m_requestedProfiles;
    ProviderSubscription m_contacts;
    ProviderSubscription m_profiles;
    ProviderSubscription m_members;
    ProviderSubscription m_auth;
    ProviderSubscription m_localeSubscription;
};
