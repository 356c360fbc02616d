/*
 * Runs the message menu from request to result. A page signal leads to open, which starts
 * showMenu; that waits for the menu's answer and passes the chosen action to perform, which
 * carries it out here or hands it to the multi-select object. Merged histories take a shorter path
 * through their own dialog. Since the page, the view and this object can disappear during any
 * wait, the coroutines guard with QPointer and look messages up by key instead of keeping record
 * pointers across a wait.
 */
#include "features/chat/presentation/actions/chat_message_menu_state.h"

#include "core/l10n/app_localizations.h"
#include "core/logger/app_logger.h"
#include "core/router/app_router.h"
#include "core/state/provider_container.h"
#include "features/chat/models/chat_file_message_payload.h"
#include "features/chat/models/chat_message_exception.h"
#include "features/chat/models/chat_state.h"
#include "features/chat/models/copied_chat_file.h"
#include "features/chat/models/group_todo_exception.h"
#include "features/chat/presentation/actions/chat_message_forwarding.h"
#include "features/chat/presentation/actions/chat_multi_select_state.h"
#include "features/chat/presentation/models/chat_row_model.h"
#include "features/chat/presentation/pages/chat_page_state.h"
#include "features/chat/providers/chat_message_views.h"
#include "features/chat/providers/chat_notifier.h"
#include "features/chat/providers/copied_chat_file_notifier.h"
#include "features/chat/providers/copy_chat_image.h"
#include "features/chat/providers/group_todo_notifier.h"
#include "features/chat/providers/save_chat_file_as.h"
#include "features/chat/utils/chat_message_text.h"
#include "shared/widgets/app_toast.h"
#include "shared/widgets/dialog_presenter.h"

#include <QClipboard>
#include <QDateTime>
#include <QGuiApplication>
#include <QQuickWindow>

namespace {

const QUrl kMenu(QStringLiteral("qrc:/Varmesh/ChatActions/ChatMessageActionMenu.qml"));
const QUrl kRecallDialog(QStringLiteral("qrc:/Varmesh/ChatActions/ChatRecallDialog.qml"));

// The IM service's code for a message past its recall limit.
constexpr int kRecallTooOldCode = 10031;

} // namespace

ChatMessageMenuState::ChatMessageMenuState(QObject* parent)
    : QObject(parent)
{}

// The two connections are stored so that switching pages cuts exactly these. The early return for
// an unchanged page keeps the handlers from being connected again and the inputs from being
// announced as changed.
void ChatMessageMenuState::setPage(ChatPageState* page)
{
    if (page == m_page) {
        return;
    }
    disconnect(m_requests);
    disconnect(m_mergedRequests);
    m_page = page;
    if (m_page) {
        m_requests = connect(m_page, &ChatPageState::messageMenuRequested, this,
                             &ChatMessageMenuState::open);
        m_mergedRequests = connect(m_page, &ChatPageState::mergedHistoryRequested, this,
                                   [this](const QString& key) { showMergedHistory(key); });
    }
    Q_EMIT inputsChanged();
}

void ChatMessageMenuState::setMultiSelect(ChatMultiSelectState* multiSelect)
{
    if (multiSelect != m_multiSelect) {
        m_multiSelect = multiSelect;
        Q_EMIT inputsChanged();
    }
}

void ChatMessageMenuState::setView(QQuickItem* view)
{
    if (view != m_view) {
        m_view = view;
        Q_EMIT inputsChanged();
    }
}

void ChatMessageMenuState::open(const QString& key, const QVariantMap& anchor)
{
    // One menu at a time; in multi-select a tap toggles the row instead.
    if (m_menuOpen || (m_multiSelect && m_multiSelect->active())) {
        return;
    }
    // The task is not awaited. It runs at once up to its first wait, and m_menuOpen is set before
    // that, so a second request arriving meanwhile is turned away by the check above.
    showMenu(key, anchor);
}

// Key and anchor are taken by value because the coroutine outlives the signal that delivered them;
// references would dangle after the first wait.
QCoro::Task<void> ChatMessageMenuState::showMenu(QString key, QVariantMap anchor)
{
    QPointer self(this);
    QPointer<ChatPageState> page = m_page;
    const im::MessageRecord* found = page ? page->loadedMessage(key) : nullptr;
    QQuickItem* view = m_view;
    if (!found || !view || !view->window() || !page->chat()) {
        co_return;
    }
    const im::MessageRecord message = *found;
    const int sendStatus = page->chat()->state().outgoingSendStatus.value(key);
    // The flags depend on the current time as well as on the message and its send status, so they
    // are worked out on each opening and not cached.
    const ChatMessageMenuFlags flags =
        chatPageMenuFlags(message, key, sendStatus, QDateTime::currentSecsSinceEpoch());
    const QVariantList entries = chatMessageMenuViewEntries(flags, page->texts());

    ChatMenuPlacementInput input;
    input.isSelf = anchor.value(QStringLiteral("isSelf")).toBool();
    input.bubbleRect = anchor.value(QStringLiteral("bubbleRect")).toRectF();
    // Without a tap position in the anchor the field keeps its default, so the placement can tell
    // the two cases apart.
    if (anchor.contains(QStringLiteral("tapPosition"))) {
        input.tapPosition = anchor.value(QStringLiteral("tapPosition")).toPointF();
    }
    input.windowSize = view->window()->size();
    // The placement needs the number of entries, so the entries have to be built before it is
    // resolved.
    input.entryCount = static_cast<int>(entries.size());
    const ChatMenuPlacement placement = resolveChatMenuPlacement(input);

    m_menuOpen = true;
    Q_EMIT menuOpenChanged();
    if (ChatRowModel* rows = page->rowModel()) {
        rows->setMenuMessageKey(key);
    }
    const QVariantMap properties{
        {QStringLiteral("entries"), entries},
        {QStringLiteral("panelX"), placement.topLeft.x()},
        {QStringLiteral("panelY"), placement.topLeft.y()},
        {QStringLiteral("panelWidth"), placement.width},
        {QStringLiteral("panelHeight"), placement.height},
        {QStringLiteral("growFromRight"), input.isSelf},
    };
    QCoro::Task<std::optional<QVariant>> shown = DialogPresenter::present(view, kMenu, properties);
    const std::optional<QVariant> raw = co_await std::move(shown);
    const QVariant answer = DialogPresenter::plainAnswer(raw);
    // This must come before any member is touched, because the menu may have been closed by the
    // destruction of this object's surroundings.
    if (!self) {
        co_return;
    }
    m_menuOpen = false;
    Q_EMIT menuOpenChanged();
    // The open flag is already reset at this point, so a vanished page cannot leave the menu
    // marked as open and block later requests.
    if (!page) {
        co_return;
    }
    // The local page pointer is used, not m_page, so the tint is removed from the page that
    // received it even if another page was set meanwhile.
    if (ChatRowModel* rows = page->rowModel()) {
        rows->setMenuMessageKey(QString());
    }
    bool chosen = false;
    // A menu closed without a choice gives an invalid answer, and a value that is no number leaves
    // chosen false. Both end here without an action.
    const int action = answer.isValid() ? answer.toInt(&chosen) : -1;
    // Revoke serves as the upper bound of the accepted values. An action placed after it in the
    // enum would be dropped here until this bound is moved.
    if (!chosen || action < 0 || action > static_cast<int>(ChatMessageAction::revoke)) {
        co_return;
    }
    co_await perform(static_cast<ChatMessageAction>(action), key, anchor);
}

QCoro::Task<void> ChatMessageMenuState::showMergedHistory(QString key)
{
    QPointer self(this);
    const im::MessageRecord* message = m_page ? m_page->loadedMessage(key) : nullptr;
    // An empty URL means that no history dialog is registered, and then the request is ignored.
    const QUrl view = chatMessageViews().mergedHistoryDialog;
    if (!message || !m_view || (m_multiSelect && m_multiSelect->active()) || view.isEmpty()) {
        co_return;
    }
    const QVariantMap properties{{QStringLiteral("message"), QVariant::fromValue(*message)}};
    // Copied before the wait, since the pointer belongs to the page's loaded messages and may be
    // stale once the dialog closes. The full page is then opened from this copy.
    const im::MessageRecord shown = *message;
    QCoro::Task<std::optional<QVariant>> dialog =
        DialogPresenter::present(m_view, view, properties);
    const std::optional<QVariant> raw = co_await std::move(dialog);
    const QVariant answer = DialogPresenter::plainAnswer(raw);
    // The dialog's bar offers the same history as a full page.
    if (self && m_page && m_page->container() && answer.toString() == QLatin1String("page")) {
        m_page->container()
            ->read(appRouterProvider)
            .push(QString::fromLatin1(chat_message_forwarding::kMergedHistoryPath),
                  QVariant::fromValue(shown), AppRouter::ResultCallback());
    }
}

// Looks the message up again, because it may have been unloaded while the menu was open; then
// nothing happens. Actions that wait are awaited, the others run to their end or are started and
// left to the multi-select object.
QCoro::Task<void> ChatMessageMenuState::perform(ChatMessageAction action, QString key,
                                                QVariantMap anchor)
{
    QPointer self(this);
    const im::MessageRecord* found = m_page ? m_page->loadedMessage(key) : nullptr;
    if (!found || !m_page->container()) {
        co_return;
    }
    const im::MessageRecord message = *found;
    // Empty for a message that is not a file message, which makes copy image and save as do
    // nothing.
    const std::optional<ChatFileMessagePayload> payload = parseChatFileMessage(message);
    switch (action) {
    case ChatMessageAction::reply:
        if (m_page->beginReply(key)) {
            Q_EMIT replyStarted();
        }
        break;
    case ChatMessageAction::copy:
        copy(key, anchor);
        break;
    case ChatMessageAction::copyImage:
        if (payload) {
            QCoro::Task<void> task = copyChatImage(m_view, *payload, *m_page->container());
            co_await std::move(task);
        }
        break;
    case ChatMessageAction::saveAs:
        if (payload) {
            QCoro::Task<void> task = saveChatFileAs(m_view, *payload, *m_page->container());
            co_await std::move(task);
        }
        break;
    case ChatMessageAction::forward:
        if (m_multiSelect) {
            // The two false values ask for a forward that is not merged and goes to a single
            // target. The multi-select object runs it so that it counts under the shared busy
            // flag.
            m_multiSelect->forwardMessages({message}, false, false);
        }
        break;
    case ChatMessageAction::favorite:
        if (m_multiSelect) {
            m_multiSelect->favoriteMessages({message});
        }
        break;
    case ChatMessageAction::translate:
        translate(key);
        break;
    case ChatMessageAction::pin:
        co_await pin(key);
        break;
    case ChatMessageAction::todo:
        co_await addTodo(key);
        break;
    case ChatMessageAction::multiSelect:
        if (m_multiSelect) {
            m_multiSelect->enter(key);
        }
        break;
    case ChatMessageAction::revoke:
        co_await recall(key);
        break;
    }
    Q_UNUSED(self);
}

void ChatMessageMenuState::copy(const QString& key, const QVariantMap& anchor)
{
    const im::MessageRecord* message = m_page->loadedMessage(key);
    if (!message) {
        return;
    }
    // A file goes to the app's own copied-file holder, not to the system clipboard, and the text
    // branch below is skipped.
    if (const std::optional<ChatFileMessagePayload> payload = parseChatFileMessage(*message)) {
        m_page->container()->read(copiedChatFileProvider).set(CopiedChatFile{*payload, false, {}});
        return;
    }
    // The translation the row supplied in the anchor wins over the original. The message's own
    // text is resolved only when there is none, and an empty result leaves the clipboard
    // untouched.
    QString text = anchor.value(QStringLiteral("translatedText")).toString();
    if (text.isEmpty()) {
        text = resolveChatMessageText(*message, m_page->texts());
    }
    if (!text.isEmpty()) {
        QGuiApplication::clipboard()->setText(text);
    }
}

void ChatMessageMenuState::translate(const QString& key)
{
    // The result of an own message opens expanded.
    ChatRowModel* rows = m_page->rowModel();
    const int row = rows ? rows->rowOfMessage(key) : -1;
    // toggleComparison flips the state, so it is called only for a row that is still collapsed;
    // otherwise translating again would close the comparison. A message without a row is
    // translated all the same.
    if (row >= 0 && !rows->data(rows->index(row), ChatRowModel::ComparisonExpandedRole).toBool()) {
        m_page->toggleComparison(row);
    }
    m_page->translateMessage(key);
}

// Everything taken from the record is copied out before the wait, as the record may be gone
// afterwards. Without a server id, a preview or a chat the request ends silently.
QCoro::Task<void> ChatMessageMenuState::pin(QString key)
{
    QPointer self(this);
    const im::MessageRecord* message = m_page->loadedMessage(key);
    // Members find a pin by the server id it names.
    if (!message || message->msgID.trimmed().isEmpty()) {
        co_return;
    }
    const std::optional<ChatMessagePreview> preview = m_page->messagePreview(*message);
    QPointer<ChatNotifier> chat = m_page->chat();
    if (!preview || !chat) {
        co_return;
    }
    const QString messageId = message->msgID.trimmed();
    // The outcome is kept in a flag and reported only after the checks below, because the toast
    // needs this object and its page to still exist.
    bool ok = true;
    try {
        QCoro::Task<void> task = chat->pinMessage(messageId, preview->senderName, preview->text);
        co_await std::move(task);
    } catch (const std::exception& error) {
        AppLogger::w(QStringLiteral("Pin message failed"), error);
        ok = false;
    }
    if (!self || !m_page) {
        co_return;
    }
    if (ok) {
        toastSuccess(QStringLiteral("chatActionPinned"));
    } else {
        toastError(m_page->texts().errorMessage(QStringLiteral("errorRequestFailed")));
    }
}

// Builds the to-do from the message's resolved text, time, server id and sequence number. A
// message without text creates nothing.
QCoro::Task<void> ChatMessageMenuState::addTodo(QString key)
{
    QPointer self(this);
    const im::MessageRecord* message = m_page->loadedMessage(key);
    if (!message) {
        co_return;
    }
    const QString text = resolveChatMessageText(*message, m_page->texts());
    if (text.isEmpty()) {
        co_return;
    }
    // A timestamp of zero or below counts as missing, and the current time stands in for it.
    const QDateTime time = message->timestamp >= 1
                               ? QDateTime::fromSecsSinceEpoch(message->timestamp)
                               : QDateTime::currentDateTime();
    bool seqOk = false;
    // The sequence arrives as text. " 42 " gives 42, while an empty string or "12a" fails to parse
    // and is passed on as no sequence rather than as 0.
    const qint64 seq = message->seq.trimmed().toLongLong(&seqOk);
    const std::optional<qint64> sequence = seqOk ? std::optional<qint64>(seq) : std::nullopt;
    const std::optional<QString> messageId =
        message->msgID.isEmpty() ? std::nullopt : std::optional<QString>(message->msgID);
    QPointer<GroupTodoNotifier> todos =
        &m_page->container()->read(groupTodoProvider(m_page->target().conversationId()));
    bool added = false;
    QString errorKey;
    try {
        QCoro::Task<bool> task = todos->addTodoFromMessage(time, messageId, sequence, text);
        added = co_await std::move(task);
    } catch (const GroupTodoException& error) {
        errorKey = error.messageKey();
    } catch (const std::exception& error) {
        // The to-do holder keeps the failure in its own state.
        AppLogger::w(QStringLiteral("Add to-do failed"), error);
    }
    if (!self || !m_page) {
        co_return;
    }
    // Only something that was added is reported as added.
    if (added) {
        // There are three endings: added gives a success toast, a to-do exception gives its own
        // message, and any other failure, or a plain false, shows no toast.
        toastSuccess(QStringLiteral("chatActionTodoAdded"));
    } else if (!errorKey.isEmpty()) {
        toastError(m_page->texts().errorMessage(errorKey));
    }
}

// Asks for confirmation first, then revokes. Success shows no toast here; only a failure does.
QCoro::Task<void> ChatMessageMenuState::recall(QString key)
{
    QPointer self(this);
    if (!m_view) {
        co_return;
    }
    const QVariantMap properties{{QStringLiteral("titleText"), m_page->texts().text(QStringLiteral(
                                                                   "chatActionRecallQuestion"))}};
    QCoro::Task<std::optional<QVariant>> asked =
        DialogPresenter::present(m_view, kRecallDialog, properties);
    const std::optional<QVariant> raw = co_await std::move(asked);
    const QVariant answer = DialogPresenter::plainAnswer(raw);
    // Only a real bool true confirms. Closing the dialog yields something else and counts as a
    // refusal.
    if (!self || !m_page || answer.typeId() != QMetaType::Bool || !answer.toBool()) {
        co_return;
    }
    // Read after the dialog, not before, so the chat is the one the page holds at the moment of
    // the recall.
    QPointer<ChatNotifier> chat = m_page->chat();
    if (!chat) {
        co_return;
    }
    QString failure;
    try {
        QCoro::Task<void> task = chat->revokeMessage(key);
        co_await std::move(task);
    } catch (const ChatMessageException& error) {
        AppLogger::w(QStringLiteral("Revoke chat message failed"), error);
        // Code 10031 selects the "too old" text; any other code, and any other exception, ends in
        // the general failure text.
        failure = error.code() == kRecallTooOldCode ? QStringLiteral("chatActionRecallTooOld")
                                                    : QStringLiteral("chatActionRecallFailed");
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Revoke chat message failed"), error);
        failure = QStringLiteral("chatActionRecallFailed");
    }
    if (self && m_page && !failure.isEmpty()) {
        toastError(m_page->texts().text(failure));
    }
}

// Takes a text key and looks it up, so it needs the page as well as the view. toastError takes
// finished text and needs only the view.
void ChatMessageMenuState::toastSuccess(const QString& textKey)
{
    if (m_view && m_page) {
        AppToast::instance().success(m_view, m_page->texts().text(textKey));
    }
}

void ChatMessageMenuState::toastError(const QString& text)
{
    if (m_view) {
        AppToast::instance().error(m_view, text);
    }
}
