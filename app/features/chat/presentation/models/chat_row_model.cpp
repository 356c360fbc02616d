/*
 * Presents a chat's state to a list view as rows, newest first: pending uploads, then messages,
 * then a loading row at the older end. setState() turns the state into sources, brings the rows to
 * the same sequence of ids through applyWindow(), and then lets refresh() update each row and
 * report which roles to announce. Row ids carry this matching, so they must stay stable for the
 * same item between two states. data() reads most values from the cached rows, but resolves names,
 * avatars and localized texts when asked; a change in those providers therefore only announces
 * roles and leaves the rows alone.
 */
#include "features/chat/presentation/models/chat_row_model.h"

#include "core/l10n/app_localizations.h"
#include "core/l10n/locale_notifier.h"
#include "core/theme/app_theme.h"
#include "features/auth/providers/auth_notifier.h"
#include "features/chat/models/chat_reply.h"
#include "features/chat/presentation/composer/chat_mention_text.h"
#include "features/chat/providers/group_members_notifier.h"
#include "features/chat/utils/chat_date_format.h"
#include "features/chat/utils/chat_file_icon.h"
#include "features/chat/utils/chat_file_rules.h"
#include "features/chat/utils/chat_message_revoke.h"
#include "features/chat/utils/chat_message_text.h"
#include "features/chat/utils/friend_accepted_message.h"
#include "features/chat/utils/group_todo_format.h"
#include "features/chat/utils/merged_history_title.h"
#include "features/chat/utils/message_sender_labels.h"
#include "features/chat/utils/translatable_message.h"
#include "features/contacts/providers/contacts_notifier.h"
#include "features/messages/providers/conversation_peer_profiles_notifier.h"

#include <QTimer>
#include <QUrl>

namespace {

// Row ids that are no message key start with a character no key holds (keys are trimmed).
const QString kUploadMarker = QStringLiteral("\x01u");
// The message's index in the state's list follows the marker. It counts from the oldest message,
// so the id holds when newer messages are appended.
const QString kKeylessMarker = QStringLiteral("\x01n");
const QString kLoadingId = QStringLiteral("\x01loading");

using Role = ChatRowModel::Role;

QVariantMap replyValue(const im::MessageRecord& message)
{
    const std::optional<ChatReply> reply = ChatReply::decode(message.cloudCustomData);
    if (!reply) {
        return {};
    }
    return {{QStringLiteral("messageId"), reply->messageId},
            {QStringLiteral("conversationId"), reply->conversationId},
            {QStringLiteral("senderName"), reply->senderName},
            {QStringLiteral("preview"), reply->preview}};
}

// The notice text belongs here because a recall notice in a work group may name the sender from
// the member list.
const QList<int>& senderRoles()
{
    static const QList<int> roles{Role::SenderNameRole, Role::AvatarUrlRole,
                                  Role::AvatarInitialRole, Role::NoticeTextRole};
    return roles;
}

const QList<int>& textRoles()
{
    static const QList<int> roles{Role::TextRole,         Role::SeparatorTextRole,
                                  Role::TimeTextRole,     Role::NoticeTextRole,
                                  Role::CardNicknameRole, Role::UploadErrorTextRole};
    return roles;
}

bool isOwnMessage(const im::MessageRecord& message)
{
    return message.isSelf;
}

// Only users in the message's own at-list can be highlighted. A message without a text element
// yields an empty text, hence no spans and an empty result.
QString mentionRichText(const im::MessageRecord& message)
{
    const im::TextElem* element = message.elem<im::TextElem>();
    const QString text = element ? element->text : QString();
    return chat_mention_text::richText(
        text, chat_mention_text::spans(text, message.cloudCustomData, message.groupAtUserList),
        AppTheme::brand());
}

// Two records that differ at most in their read state.
bool differsOnlyInReadState(const im::MessageRecord& before, const im::MessageRecord& after)
{
    // The read fields are copied over and the whole records compared, so a difference in another
    // compared field counts as a full change without being listed here.
    im::MessageRecord aligned = before;
    aligned.isRead = after.isRead;
    aligned.isPeerRead = after.isPeerRead;
    aligned.needReadReceipt = after.needReadReceipt;
    return aligned == after;
}

} // namespace

ChatRowModel::ChatRowModel(ProviderContainer& container, ChatTarget target, QObject* parent)
    : QAbstractListModel(parent)
    , m_container(container)
    , m_target(std::move(target))
{
    // The locale is kept as a copy because data() needs it for each text it formats; the
    // subscription below renews it.
    m_locale = container.read(localeProvider).state();
    m_contacts = container.listen(contactsProvider, [this] { senderContextChanged(); });
    m_profiles =
        container.listen(conversationPeerProfilesProvider, [this] { senderContextChanged(); });
    m_auth = container.listen(authProvider, [this] { senderContextChanged(); });
    // Only a work group has a member list to follow; memberOf() returns none for other chats
    // without reading that provider.
    if (isWorkGroup()) {
        m_members =
            container.listen(groupMembersProvider(m_target.id), [this] { senderContextChanged(); });
    }
    // The copy is renewed before the roles are announced, since views answer the signal by calling
    // data(), which formats with m_locale.
    m_localeSubscription = container.listen(localeProvider, [this] {
        m_locale = m_container.read(localeProvider).state();
        announceAll(textRoles() + senderRoles());
    });
}

int ChatRowModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : count();
}

// QML delegates bind to these names, so a changed name must be changed in the delegates as well.
QHash<int, QByteArray> ChatRowModel::roleNames() const
{
    return {
        {KindRole, "kind"},
        {MessageKeyRole, "messageKey"},
        {IsSelfRole, "isSelf"},
        {TextRole, "text"},
        {SeparatorTextRole, "separatorText"},
        {SenderNameRole, "senderName"},
        {AvatarUrlRole, "avatarUrl"},
        {AvatarInitialRole, "avatarInitial"},
        {ShowSenderNameRole, "showSenderName"},
        {ShowTimeRole, "showTime"},
        {TimeTextRole, "timeText"},
        {HighlightedRole, "highlighted"},
        {SendFailedRole, "sendFailed"},
        {ReadShownRole, "readShown"},
        {TranslatableRole, "translatable"},
        {TranslationRole, "translation"},
        {ComparisonExpandedRole, "comparisonExpanded"},
        {ReplyUnavailableRole, "replyUnavailable"},
        {NoticeTextRole, "noticeText"},
        {FileNameRole, "fileName"},
        {FileSizeTextRole, "fileSizeText"},
        {FileColorRole, "fileColor"},
        {FileIdRole, "fileId"},
        {FileConversationIdRole, "fileConversationId"},
        {FileChecksumRole, "fileChecksum"},
        {FilePublicUrlRole, "filePublicUrl"},
        {CardUserIdRole, "cardUserId"},
        {CardNicknameRole, "cardNickname"},
        {CardAvatarUrlRole, "cardAvatarUrl"},
        {CardInitialRole, "cardInitial"},
        {UploadIdRole, "uploadId"},
        {UploadProgressRole, "uploadProgress"},
        {UploadFailedRole, "uploadFailed"},
        {UploadErrorTextRole, "uploadErrorText"},
        {UploadLocalPathRole, "uploadLocalPath"},
        {MergedTitleRole, "mergedTitle"},
        {MergedAbstractsRole, "mergedAbstracts"},
        {MenuOpenRole, "menuOpen"},
        {SelectModeRole, "selectMode"},
        {SelectableRole, "selectable"},
        {SelectedRole, "selected"},
        {MentionRichTextRole, "mentionRichText"},
        {ReplyRole, "reply"},
    };
}

const AppLocalizations& ChatRowModel::texts() const
{
    return lookupAppLocalizations(m_locale);
}

bool ChatRowModel::isWorkGroup() const
{
    return m_target.kind == ChatKind::workGroup;
}

// Gives none outside a work group, for an empty id and for a user who is not among the loaded
// members; callers then fall back on other name sources.
std::optional<im::GroupMember> ChatRowModel::memberOf(const QString& userId) const
{
    if (!isWorkGroup() || userId.isEmpty()) {
        return std::nullopt;
    }
    const std::optional<GroupMemberInfo> info =
        m_container.read(groupMembersProvider(m_target.id)).state().memberById(userId);
    if (!info) {
        return std::nullopt;
    }
    // The member's display name is resolved already; the sender labels take it as its card.
    im::GroupMember member;
    member.userID = info->userId;
    member.nameCard = info->displayName;
    member.faceUrl = info->faceUrl.value_or(QString());
    member.role = info->role;
    return member;
}

// Reached from data() while a view is reading, so the request waits for the next turn of the event
// loop instead of changing providers in the middle of a read. The id is noted first, which keeps
// repeated reads from asking again. With the model as its context, the timer's call is dropped if
// the model is destroyed.
void ChatRowModel::requestProfile(const QString& userId) const
{
    if (m_requestedProfiles.contains(userId)) {
        return;
    }
    m_requestedProfiles.insert(userId);
    QTimer::singleShot(0, this, [this, userId] {
        if (m_profileRequester) {
            m_profileRequester(userId);
        }
    });
}

// Collects what the name and avatar lookups share. The message pointer leads into m_rows, so the
// result must not be kept across a change of the rows.
std::optional<ChatRowModel::Sender> ChatRowModel::senderAt(int row) const
{
    const im::MessageRecord* message = messageAt(row);
    if (!message) {
        return std::nullopt;
    }
    const QString senderId = message->sender.trimmed();
    return Sender{message, isOwnMessage(*message), senderId, memberOf(senderId),
                  m_container.read(authProvider).state().user()};
}

std::optional<ConversationPeerProfile> ChatRowModel::profileOf(const QString& userId) const
{
    return userId.isEmpty()
               ? std::nullopt
               : m_container.read(conversationPeerProfilesProvider).profileForUserId(userId);
}

QString ChatRowModel::senderNameAt(int row) const
{
    const std::optional<Sender> sender = senderAt(row);
    if (!sender) {
        return {};
    }
    std::optional<QString> profileName;
    // Own messages need no profile. For others a missing profile is requested and the name is
    // resolved without it for now; once the profile provider changes, senderContextChanged() makes
    // views read the name again.
    if (!sender->own && !sender->id.isEmpty()) {
        if (const std::optional<ConversationPeerProfile> profile = profileOf(sender->id)) {
            profileName = profile->displayName;
        } else {
            requestProfile(sender->id);
        }
    }
    // The remark is the contact's entry in the contacts provider; an empty sender id has none to
    // look up.
    const std::optional<QString> remark =
        sender->id.isEmpty()
            ? std::nullopt
            : m_container.read(contactsProvider).state().remarkForUserId(sender->id);
    return resolveMessageSenderName(sender->own, *sender->message,
                                    sender->user ? sender->user->displayName : QString(),
                                    sender->member, profileName, remark);
}

// Unlike the name lookup, a missing profile is not requested here; the fallback simply stays
// unset. No avatar from any source gives an empty string.
QString ChatRowModel::avatarUrlAt(int row) const
{
    const std::optional<Sender> sender = senderAt(row);
    if (!sender) {
        return {};
    }
    std::optional<QString> fallback;
    if (!sender->own) {
        // A one-to-one chat falls back on the peer's avatar, a group on the sender's.
        if (const std::optional<ConversationPeerProfile> profile =
                profileOf(isWorkGroup() ? sender->id : m_target.id)) {
            fallback = profile->faceUrl;
        }
    }
    return resolveMessageSenderAvatarUrl(sender->own, *sender->message,
                                         sender->user ? sender->user->avatarUrl : QString(),
                                         sender->member, fallback)
        .value_or(QString());
}

// Own messages and one-to-one chats have fixed wording. In a work group the name comes from the
// revoker's nickname, then from the message's sender, and if both are empty the nameless wording
// is used.
QString ChatRowModel::revokedText(const Row& row) const
{
    const AppLocalizations& t = texts();
    if (isOwnMessage(row.message)) {
        return t.text(QStringLiteral("chatPageYouRecalled"));
    }
    if (!isWorkGroup()) {
        return t.text(QStringLiteral("chatPagePeerRecalled"));
    }
    QString name = row.message.revoker ? row.message.revoker->nickName.trimmed() : QString();
    if (name.isEmpty()) {
        // The lookup passes neither profile name nor remark, so the name rests on the message and
        // the member list.
        name = resolveMessageSenderName(false, row.message, QString(),
                                        memberOf(row.message.sender.trimmed()));
    }
    return name.isEmpty() ? t.text(QStringLiteral("chatPagePeerRecalled"))
                          : t.text(QStringLiteral("chatPageMemberRecalled")).arg(name);
}

// Empty for the kinds that are not notices. Group tips that cannot be put into words fall back on
// the general system message text.
QString ChatRowModel::noticeText(const Row& row) const
{
    const AppLocalizations& t = texts();
    switch (row.kind) {
    case RowKind::Revoked:
        return revokedText(row);
    case RowKind::TodoEvent:
        return row.todo ? formatGroupTodoEventText(t, *row.todo) : QString();
    case RowKind::FriendAccepted:
        return t.text(QStringLiteral("chatPageFriendAccepted"));
    case RowKind::GroupTips:
        return resolveGroupTipsText(row.message, t)
            .value_or(t.text(QStringLiteral("chatPreviewSystemMessage")));
    default:
        return {};
    }
}

QVariant ChatRowModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_rows.size()) {
        return {};
    }
    const Row& row = m_rows.at(index.row());
    // Upload and loading rows hold only a default message record, so each role that reads the
    // message must check this flag or the row's kind first.
    const bool isMessage = row.kind != RowKind::PendingImage && row.kind != RowKind::PendingFile &&
                           row.kind != RowKind::Loading;
    const bool isUpload = row.kind == RowKind::PendingImage || row.kind == RowKind::PendingFile;
    switch (role) {
    case KindRole:
        return static_cast<int>(row.kind);
    case MessageKeyRole:
        return row.hasKey ? row.id : QString();
    case IsSelfRole:
        // Pending uploads are the user's own by nature, so they count as self although they have
        // no message yet.
        return isUpload || (isMessage && isOwnMessage(row.message));
    case TextRole:
        return isMessage ? resolveChatMessageText(row.message, texts()) : QString();
    case MentionRichTextRole:
        return row.kind == RowKind::Text ? mentionRichText(row.message) : QString();
    case SeparatorTextRole:
        return isMessage && row.separator
                   ? formatChatDateSeparator(texts(), m_locale.bcp47Name(), row.message.timestamp)
                   : QString();
    case SenderNameRole:
        return senderNameAt(index.row());
    case AvatarUrlRole:
        return avatarUrlAt(index.row());
    case AvatarInitialRole:
        // The initial is taken from the resolved name, so it follows remarks, member names and
        // profiles just as the name does.
        return isMessage ? resolveAvatarInitial(senderNameAt(index.row())) : QString();
    case ShowSenderNameRole:
        // A message that carries a group id shows its sender's name even when the chat itself is
        // not a work group.
        return isMessage && (isWorkGroup() || !row.message.groupID.trimmed().isEmpty());
    case ShowTimeRole:
        return row.timeShown;
    case MergedTitleRole:
        return row.kind == RowKind::Merged ? mergedHistoryTitle(row.message, texts()) : QString();
    case MergedAbstractsRole: {
        const im::MergerElem* merger = row.message.elem<im::MergerElem>();
        // At most three preview lines are handed out: five abstracts give the first three, two
        // give both.
        return row.kind == RowKind::Merged && merger ? merger->abstractList.mid(0, 3)
                                                     : QStringList();
    }
    case MenuOpenRole:
        // An empty menu key means that no menu is open, so it must not match a row.
        return row.hasKey && !m_menuMessageKey.isEmpty() && row.id == m_menuMessageKey;
    case SelectModeRole:
        return m_selectMode;
    case SelectableRole:
        // The decision is left to the callback from setSelection(); without one no row is
        // selectable.
        return m_selectMode && isMessage && row.hasKey && m_selectable &&
               m_selectable(row.message, row.sendStatus);
    case SelectedRole:
        return m_selectMode && row.hasKey && m_selectedKeys.contains(row.id);
    case TimeTextRole:
        return isMessage ? formatChatMessageDetailTime(texts(), m_locale.bcp47Name(),
                                                       row.message.timestamp)
                         : QString();
    case HighlightedRole:
        return row.highlighted;
    case SendFailedRole:
        return isMessage && isOwnMessage(row.message) && row.sendStatus == ChatState::kSendFailed;
    case ReadShownRole:
        // The read mark needs both a message that asked for a receipt and a peer who has read it.
        return isMessage && isOwnMessage(row.message) && row.message.needReadReceipt &&
               row.message.isPeerRead;
    case TranslatableRole:
        return row.kind == RowKind::Text && row.hasKey && isTranslatableTextMessage(row.message);
    case TranslationRole:
        // Handed over as a map so that QML can read the translation's fields by name.
        return row.translation.toJson().toVariantMap();
    case ComparisonExpandedRole:
        return row.comparisonExpanded;
    case ReplyUnavailableRole:
        return row.replyUnavailable;
    case ReplyRole:
        return isMessage ? replyValue(row.message) : QVariantMap();
    case NoticeTextRole:
        return noticeText(row);
    case FileNameRole:
        // A sent file's payload comes first, then the upload's name; other rows give an empty
        // name.
        return row.file ? row.file->fileName : isUpload ? row.upload.fileName() : QString();
    case FileSizeTextRole:
        return row.file ? formatFileSize(row.file->sizeBytes) : QString();
    case FileColorRole:
        // The second argument is the failed flag: a sent file passes false, an upload passes its
        // current status.
        return row.file ? chatFileIconColor(row.file->fileName, false)
               : isUpload
                   ? chatFileIconColor(row.upload.fileName(),
                                       row.upload.status() == PendingFileUploadStatus::failed)
                   : QColor();
    case FileIdRole:
        return row.file ? row.file->fileId : QString();
    case FileConversationIdRole:
        return row.file ? row.file->conversationId : QString();
    case FileChecksumRole:
        return row.file ? row.file->checksum : QString();
    case FilePublicUrlRole:
        return row.file ? row.file->publicUrl.value_or(QString()) : QString();
    case CardUserIdRole:
        return row.card ? row.card->userId : QString();
    case CardNicknameRole:
        return row.card ? row.card->nickname : QString();
    case CardAvatarUrlRole:
        return row.card ? row.card->avatarUrl.value_or(QString()).trimmed() : QString();
    case CardInitialRole:
        return row.card ? resolveAvatarInitial(row.card->nickname) : QString();
    case UploadIdRole:
        return isUpload ? row.upload.id() : QString();
    case UploadProgressRole:
        // Progress outside the range is cut to it, so 1.2 reads as 1.0; rows without an upload
        // report 0.
        return isUpload ? std::clamp(row.upload.progress(), 0.0, 1.0) : 0.0;
    case UploadFailedRole:
        return isUpload && row.upload.status() == PendingFileUploadStatus::failed;
    case UploadErrorTextRole:
        return isUpload && row.upload.errorKey() ? texts().errorMessage(*row.upload.errorKey())
                                                 : QString();
    case UploadLocalPathRole:
        return isUpload && row.upload.localPath() ? *row.upload.localPath() : QString();
    default:
        return {};
    }
}

// A row outside the list also answers Loading, so this kind alone does not prove that the row
// exists.
ChatRowModel::RowKind ChatRowModel::kindAt(int row) const
{
    return row >= 0 && row < m_rows.size() ? m_rows.at(row).kind : RowKind::Loading;
}

// Null outside the list and for upload and loading rows. The pointer leads into m_rows and is
// valid only until the rows change.
const im::MessageRecord* ChatRowModel::messageAt(int row) const
{
    if (row < 0 || row >= m_rows.size()) {
        return nullptr;
    }
    const Row& entry = m_rows.at(row);
    const bool isMessage = entry.kind != RowKind::PendingImage &&
                           entry.kind != RowKind::PendingFile && entry.kind != RowKind::Loading;
    return isMessage ? &entry.message : nullptr;
}

std::optional<ChatFileMessagePayload> ChatRowModel::filePayloadAt(int row) const
{
    return row >= 0 && row < m_rows.size() ? m_rows.at(row).file : std::nullopt;
}

std::optional<ChatContactCardPayload> ChatRowModel::cardAt(int row) const
{
    return row >= 0 && row < m_rows.size() ? m_rows.at(row).card : std::nullopt;
}

// The same lifetime rule as for messageAt() holds: use the pointer before the next setState().
const PendingFileUpload* ChatRowModel::uploadAt(int row) const
{
    if (row < 0 || row >= m_rows.size()) {
        return nullptr;
    }
    const Row& entry = m_rows.at(row);
    return entry.kind == RowKind::PendingImage || entry.kind == RowKind::PendingFile ? &entry.upload
                                                                                     : nullptr;
}

QString ChatRowModel::messageKeyAt(int row) const
{
    return row >= 0 && row < m_rows.size() && m_rows.at(row).hasKey ? m_rows.at(row).id : QString();
}

// The key check keeps marked ids of uploads, keyless messages and the loading row from being found
// as messages. Returns -1 for an empty or unknown key, which callers test before they announce a
// row.
int ChatRowModel::rowOfMessage(const QString& key) const
{
    if (key.isEmpty()) {
        return -1;
    }
    for (int row = 0; row < m_rows.size(); ++row) {
        if (m_rows.at(row).hasKey && m_rows.at(row).id == key) {
            return row;
        }
    }
    return -1;
}

// Gathers the trimmed ids of recalled messages, against which refresh() checks the message a reply
// quotes. A recalled message without an id is left out, as no reply could be matched to it.
QSet<QString> ChatRowModel::collectRecalledIds(const ChatState& state) const
{
    QSet<QString> ids;
    for (const im::MessageRecord& message : state.messages) {
        if (isChatMessageRevoked(message)) {
            const QString id = message.msgID.trimmed();
            if (!id.isEmpty()) {
                ids.insert(id);
            }
        }
    }
    return ids;
}

// Uploads [u1, u2] and messages [a, b], with older messages loading, give u2, u1, b, a, loading.
// The sources point into the given state, which must outlive them; setState() therefore passes its
// own copy.
QList<ChatRowModel::Source> ChatRowModel::sourcesOf(const ChatState& state) const
{
    QList<Source> sources;
    sources.reserve(state.pendingUploads.size() + state.messages.size() + 1);
    for (qsizetype i = state.pendingUploads.size() - 1; i >= 0; --i) {
        const PendingFileUpload& upload = state.pendingUploads.at(i);
        sources.append(Source{kUploadMarker + upload.id(), nullptr, &upload, nullptr, {}});
    }
    const qsizetype count = state.messages.size();
    const auto idOf = [&state](qsizetype i) {
        const std::optional<QString> key = chatMessageKey(state.messages.at(i));
        return key ? *key : kKeylessMarker + QString::number(i);
    };
    // Each id is computed once: the older neighbour's id found in one step becomes the message's
    // own id in the next.
    QString id = count > 0 ? idOf(count - 1) : QString();
    for (qsizetype i = count - 1; i >= 0; --i) {
        QString olderId = i > 0 ? idOf(i - 1) : QString();
        sources.append(Source{id, &state.messages.at(i), nullptr,
                              i > 0 ? &state.messages.at(i - 1) : nullptr, olderId});
        id = std::move(olderId);
    }
    if (state.isLoadingMore) {
        sources.append(Source{kLoadingId, nullptr, nullptr, nullptr, {}});
    }
    return sources;
}

// The order of the tests decides the kind. Recall comes first, so a recalled file becomes a notice
// and not a file row; plain text is what remains when nothing else fits. The assignments inside
// the conditions store the parsed payload in the row as they test it.
ChatRowModel::Row ChatRowModel::makeRow(const Source& source, const ChatState& state) const
{
    Row row;
    row.id = source.id;
    if (source.upload) {
        row.upload = *source.upload;
        const std::optional<QString>& path = row.upload.localPath();
        // An image can be previewed only from a local file, so an image upload without a path is
        // shown as a file.
        row.kind = isImageFileName(row.upload.fileName()) && path && !path->isEmpty()
                       ? RowKind::PendingImage
                       : RowKind::PendingFile;
        return row;
    }
    if (!source.message) {
        row.kind = RowKind::Loading;
        return row;
    }
    row.message = *source.message;
    // Marked ids begin with the \x01 character; any other id is a real message key.
    row.hasKey = !source.id.startsWith(QLatin1Char('\x01'));
    if (isChatMessageRevoked(row.message)) {
        row.kind = RowKind::Revoked;
    } else if ((row.todo = parseGroupTodoSyncMessage(row.message))) {
        row.kind = RowKind::TodoEvent;
    } else if (isChatFriendAcceptedMessage(row.message)) {
        row.kind = RowKind::FriendAccepted;
    } else if (row.message.elemType == im::ElemType::GroupTips) {
        row.kind = RowKind::GroupTips;
    } else if (row.message.elemType == im::ElemType::Merger && row.message.elem<im::MergerElem>()) {
        row.kind = RowKind::Merged;
    } else if ((row.file = parseChatFileMessage(row.message))) {
        row.kind = isImageChatFile(row.file->contentType, row.file->fileName) ? RowKind::Image
                                                                              : RowKind::File;
    } else if ((row.card = parseChatContactCardMessage(row.message))) {
        row.kind = RowKind::ContactCard;
    } else {
        row.kind = RowKind::Text;
    }
    // Fills the fields that depend on the state and the older neighbour. The returned change is
    // not needed, since inserting or replacing the row announces it as a whole.
    refresh(row, source, state, Changes{});
    return row;
}

// Brings one row up to date and reports what changed instead of emitting signals, because it also
// runs on rows that are not in the model yet. The source must have the row's id.
ChatRowModel::RowChange ChatRowModel::refresh(Row& row, const Source& source,
                                              const ChatState& state, const Changes& changes) const
{
    RowChange change;
    const auto mark = [&change](std::initializer_list<int> roles) {
        change.changed = true;
        change.roles.append(roles);
    };
    if (source.upload) {
        if (!(row.upload == *source.upload)) {
            row.upload = *source.upload;
            mark({UploadProgressRole, UploadFailedRole, UploadErrorTextRole, FileColorRole});
        }
        return change;
    }
    if (!source.message) {
        return change;
    }
    const im::MessageRecord& message = *source.message;
    if (!changes.all && changes.messages && !(row.message == message)) {
        // A changed read state is the cheap and frequent case: the record is replaced and one role
        // announced, without parsing the payload again.
        if (!differsOnlyInReadState(row.message, message)) {
            // Every role may differ: a recalled message, another record, a new payload.
            const RowKind kind = row.kind;
            // The row is rebuilt and no roles are listed; an empty role list in dataChanged means
            // that any role may have changed. A new kind is reported apart, as it needs more than
            // a data change.
            row = makeRow(source, state);
            change.changed = true;
            change.kindChanged = row.kind != kind;
            return change;
        }
        row.message = message;
        mark({ReadShownRole});
    }
    const qint64 olderTime = source.older ? source.older->timestamp : 0;
    // The separator depends on the older neighbour, whose id and time are kept to notice a change.
    // When older history arrives, the message that used to be the oldest gets a neighbour and may
    // lose its separator.
    if (changes.all || row.olderId != source.olderId || row.olderTime != olderTime) {
        const bool separator = shouldShowChatDateSeparator(message, source.older);
        if (separator != row.separator) {
            row.separator = separator;
            mark({SeparatorTextRole});
        }
        row.olderId = source.olderId;
        row.olderTime = olderTime;
    }
    // Assigns and marks the role only on a real difference, so an unchanged row announces nothing.
    const auto set = [&mark](auto& field, auto value, int role) {
        if (field != value) {
            field = std::move(value);
            mark({role});
        }
    };
    // Translations, send status, highlight and shown time are looked up by message key, so a
    // message without one keeps the defaults.
    if (row.hasKey) {
        if (changes.translations) {
            const auto found = state.translations.constFind(row.id);
            // A missing entry becomes an empty translation, which clears one that was removed from
            // the state.
            MessageTranslation next =
                found != state.translations.constEnd() ? *found : MessageTranslation{};
            if (!(row.translation == next)) {
                row.translation = std::move(next);
                mark({TranslationRole});
            }
        }
        if (changes.sendStatus) {
            set(row.sendStatus, state.outgoingSendStatus.value(row.id, 0), SendFailedRole);
        }
        set(row.highlighted, state.highlightMessageId == row.id, HighlightedRole);
        set(row.timeShown, m_timeShownKey == row.id, ShowTimeRole);
        // A message's own override wins over the state's default: with default false and override
        // true the row is expanded. Changed overrides come in through setComparisonOverrides(), so
        // here only the default has to be watched.
        if (changes.expandedDefault) {
            set(row.comparisonExpanded,
                m_comparisonOverrides.value(row.id, state.comparisonTranslationExpanded),
                ComparisonExpandedRole);
        }
    }
    if (changes.recalled) {
        bool unavailable = false;
        // The reply is decoded only when some message is recalled and the message has cloud data,
        // which spares the decoding in most chats.
        if (!m_recalledIds.isEmpty() && !message.cloudCustomData.isEmpty()) {
            const std::optional<ChatReply> reply = ChatReply::decode(message.cloudCustomData);
            unavailable = reply && m_recalledIds.contains(reply->messageId);
        }
        set(row.replyUnavailable, unavailable, ReplyUnavailableRole);
    }
    return change;
}

// Takes over a new state in a fixed order: compare with the old state, store the new one, match
// the row ids, then refresh the rows. The flags must be computed while m_state still holds the old
// values.
void ChatRowModel::setState(const ChatState& state)
{
    Changes changes{
        .all = false,
        .translations = !(m_state.translations == state.translations),
        .sendStatus = !(m_state.outgoingSendStatus == state.outgoingSendStatus),
        .recalled = false,
        .expandedDefault =
            m_state.comparisonTranslationExpanded != state.comparisonTranslationExpanded,
    };
    // The same messages (a translation, a receipt of the state's own) are not compared row by
    // row: the comparison is most of the work of a change on a long chat.
    changes.messages = !(m_state.messages == state.messages);
    // Recalled ids can change only together with the messages. The set is renewed before rows are
    // built, because refresh() reads it for new rows as well.
    if (changes.messages) {
        QSet<QString> recalled = collectRecalledIds(state);
        changes.recalled = recalled != m_recalledIds;
        m_recalledIds = std::move(recalled);
    }
    m_state = state;
    // Built from the member and not from the argument, so that the pointers in the sources stay
    // valid through the steps below.
    const QList<Source> next = sourcesOf(m_state);
    const int oldCount = count();
    int prefix = 0;
    // Skipping the equal start and end keeps the window small. From [a, b, c] to [x, a, b, c] the
    // prefix is 0 and the suffix 3, so only x is handled.
    while (prefix < m_rows.size() && prefix < next.size() &&
           m_rows.at(prefix).id == next.at(prefix).id) {
        ++prefix;
    }
    int suffix = 0;
    // Both limits subtract the prefix so that no row is counted twice. From [a, a] to [a] the
    // prefix is 1 and the suffix must stay 0, which leaves one old row to remove.
    while (suffix < m_rows.size() - prefix && suffix < next.size() - prefix &&
           m_rows.at(m_rows.size() - 1 - suffix).id == next.at(next.size() - 1 - suffix).id) {
        ++suffix;
    }
    if (prefix + suffix < m_rows.size() || prefix + suffix < next.size()) {
        applyWindow(prefix, next.mid(prefix, next.size() - prefix - suffix), suffix, m_state);
    }
    // Every row now has the id of its source; what changed inside rows is announced by role.
    for (int row = 0; row < m_rows.size(); ++row) {
        const RowChange change = refresh(m_rows[row], next.at(row), m_state, changes);
        // A row of a new kind is removed and inserted again, so that a view creates a delegate for
        // that kind instead of updating the old one. The row is moved out first because removeAt()
        // destroys its place in the list.
        if (change.kindChanged) {
            Row replaced = std::move(m_rows[row]);
            beginRemoveRows(QModelIndex(), row, row);
            m_rows.removeAt(row);
            endRemoveRows();
            beginInsertRows(QModelIndex(), row, row);
            m_rows.insert(row, std::move(replaced));
            endInsertRows();
        } else if (change.changed) {
            Q_EMIT dataChanged(index(row), index(row), change.roles);
        }
    }
    // Announced once, after the rows and their contents are complete; a replaced row leaves the
    // count as it was.
    if (count() != oldCount) {
        Q_EMIT countChanged();
    }
}

// Makes the rows between start and the suffix match the window's ids while keeping rows that stay.
// From [a, b, c, d] to [a, c, e, d], start and suffix are 1 and the window is [c, e]: b is
// removed, c is already in place, and e is inserted at row 2.
void ChatRowModel::applyWindow(int start, const QList<Source>& window, int suffix,
                               const ChatState& state)
{
    QSet<QString> wanted;
    wanted.reserve(window.size());
    for (const Source& source : window) {
        wanted.insert(source.id);
    }
    // Removals first, in runs, from the top down so that row numbers below stay valid.
    int row = static_cast<int>(m_rows.size()) - suffix - 1;
    while (row >= start) {
        if (wanted.contains(m_rows.at(row).id)) {
            --row;
            continue;
        }
        // Neighbouring unwanted rows are joined into one range, so that views get one removal for
        // the run and not one for each row.
        int first = row;
        while (first - 1 >= start && !wanted.contains(m_rows.at(first - 1).id)) {
            --first;
        }
        beginRemoveRows(QModelIndex(), first, row);
        m_rows.remove(first, row - first + 1);
        endRemoveRows();
        row = first - 1;
    }
    // Then the window in order: rows already there are moved into place, new ones inserted in
    // runs.
    int j = 0;
    while (j < window.size()) {
        // Rows before this position already match the window, so searches need to look only from
        // here to the suffix.
        const int at = start + j;
        if (at < m_rows.size() - suffix && m_rows.at(at).id == window.at(j).id) {
            ++j;
            continue;
        }
        int found = -1;
        for (int k = at + 1; k < m_rows.size() - suffix; ++k) {
            if (m_rows.at(k).id == window.at(j).id) {
                found = k;
                break;
            }
        }
        if (found >= 0) {
            // The row comes from further down, so the target is the row it is put in front of;
            // QList::move() with the same two numbers gives the same order. Moving keeps the row's
            // cached data and the view's delegate.
            beginMoveRows(QModelIndex(), found, found, QModelIndex(), at);
            m_rows.move(found, at);
            endMoveRows();
            ++j;
            continue;
        }
        QList<Row> run;
        int end = j;
        // The run ends at the first id that is already among the rows, since that row has to be
        // moved and not made again. The first id was just searched for without success, so the run
        // holds at least one row.
        while (end < window.size()) {
            bool present = false;
            for (int k = at; k < m_rows.size() - suffix && !present; ++k) {
                present = m_rows.at(k).id == window.at(end).id;
            }
            if (present) {
                break;
            }
            run.append(makeRow(window.at(end), state));
            ++end;
        }
        // The last row number is inclusive: one row at 2 is announced as 2 to 2. The rows were
        // built beforehand, so only the insertion itself happens between begin and end.
        beginInsertRows(QModelIndex(), at, at + static_cast<int>(run.size()) - 1);
        for (qsizetype k = 0; k < run.size(); ++k) {
            m_rows.insert(at + k, std::move(run[k]));
        }
        endInsertRows();
        j = end;
    }
    // Rows left over (an id the old rows held twice) go.
    const int leftoverStart = start + static_cast<int>(window.size());
    const int leftoverEnd = static_cast<int>(m_rows.size()) - suffix;
    // After this the rows and the sources have the same length, which setState() needs when it
    // reads the source for each row number.
    if (leftoverEnd > leftoverStart) {
        beginRemoveRows(QModelIndex(), leftoverStart, leftoverEnd - 1);
        m_rows.remove(leftoverStart, leftoverEnd - leftoverStart);
        endRemoveRows();
    }
}

// Shows the time on one message at a time. The key is kept even if its message is not in the list,
// and refresh() applies it when the row appears.
void ChatRowModel::setTimeShownKey(const std::optional<QString>& key)
{
    if (key == m_timeShownKey) {
        return;
    }
    const int before = rowOfMessage(m_timeShownKey.value_or(QString()));
    m_timeShownKey = key;
    const int after = rowOfMessage(key.value_or(QString()));
    for (const int row : {before, after}) {
        if (row >= 0) {
            // Compared with the new key, the same line clears the old row and sets the new one.
            m_rows[row].timeShown = m_timeShownKey == m_rows.at(row).id;
            Q_EMIT dataChanged(index(row), index(row), {ShowTimeRole});
        }
    }
}

// The map is stored whole, so rows made later find their override; existing rows are announced
// only where the result differs. Keyless rows cannot have an override.
void ChatRowModel::setComparisonOverrides(const QHash<QString, bool>& overrides)
{
    m_comparisonOverrides = overrides;
    for (int row = 0; row < m_rows.size(); ++row) {
        Row& entry = m_rows[row];
        if (!entry.hasKey) {
            continue;
        }
        const bool expanded =
            m_comparisonOverrides.value(entry.id, m_state.comparisonTranslationExpanded);
        if (expanded != entry.comparisonExpanded) {
            entry.comparisonExpanded = expanded;
            Q_EMIT dataChanged(index(row), index(row), {ComparisonExpandedRole});
        }
    }
}

void ChatRowModel::setMenuMessageKey(const QString& key)
{
    if (key == m_menuMessageKey) {
        return;
    }
    // The open state is computed in data() from the key, so only the old and the new row need
    // announcing; the old one is looked up before the key is replaced.
    const int before = rowOfMessage(m_menuMessageKey);
    m_menuMessageKey = key;
    const int after = rowOfMessage(key);
    for (const int row : {before, after}) {
        if (row >= 0) {
            Q_EMIT dataChanged(index(row), index(row), {MenuOpenRole});
        }
    }
}

// Takes over the whole selection from outside, together with the callbacks that decide what can be
// selected and that carry out a toggle.
void ChatRowModel::setSelection(bool selectMode, const QSet<QString>& keys,
                                std::function<bool(const im::MessageRecord&, int)> selectable,
                                std::function<void(int)> toggle)
{
    const bool modeChanged = selectMode != m_selectMode;
    // The keys that are in just one of the two sets: from {a, b} to {b, c} these are c and a,
    // while b is not announced. It has to be computed before m_selectedKeys is replaced.
    const QSet<QString> changed = (keys - m_selectedKeys) + (m_selectedKeys - keys);
    m_selectMode = selectMode;
    m_selectedKeys = keys;
    m_selectable = std::move(selectable);
    m_toggleSelection = std::move(toggle);
    // Entering or leaving the mode changes the selection roles across the list, so the key by key
    // announcement below is not needed.
    if (modeChanged) {
        announceAll({SelectModeRole, SelectableRole, SelectedRole});
        return;
    }
    for (const QString& key : changed) {
        const int row = rowOfMessage(key);
        if (row >= 0) {
            Q_EMIT dataChanged(index(row), index(row), {SelectedRole});
        }
    }
}

// Only forwards the row to the callback. The model's own keys stay as they are until
// setSelection() brings the new set.
void ChatRowModel::toggleSelection(int row)
{
    if (m_selectMode && m_toggleSelection && row >= 0 && row < count()) {
        m_toggleSelection(row);
    }
}

// An empty list has no first or last row to name in the signal, so nothing is emitted. Providers
// may therefore report changes before the first setState().
void ChatRowModel::announceAll(const QList<int>& roles)
{
    if (!m_rows.isEmpty()) {
        Q_EMIT dataChanged(index(0), index(count() - 1), roles);
    }
}

// One contact, member or profile can stand behind many rows, so the sender roles are announced for
// the whole list; data() then resolves them afresh.
void ChatRowModel::senderContextChanged()
{
    announceAll(senderRoles());
}
