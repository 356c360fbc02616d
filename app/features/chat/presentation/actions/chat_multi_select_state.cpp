/*
 * Keeps the set of selected message keys and pushes it, with the mode, to the row model after each
 * change, so the rows hold only a copy of the state kept here. Taps come back from the rows
 * through a callback into toggle. Bar actions turn the keys into records just before they run,
 * while the menu passes its own records; both then share the busy flag, which is set before the
 * work starts and cleared when it ends.
 */
#include "features/chat/presentation/actions/chat_multi_select_state.h"

#include "core/l10n/app_localizations.h"
#include "core/l10n/locale_notifier.h"
#include "core/state/provider_container.h"
#include "features/chat/models/chat_state.h"
#include "features/chat/presentation/actions/chat_message_forwarding.h"
#include "features/chat/presentation/models/chat_row_model.h"
#include "features/chat/presentation/pages/chat_page_state.h"
#include "features/chat/providers/chat_notifier.h"
#include "features/chat/utils/chat_message_menu_rules.h"
#include "features/chat/utils/chat_message_revoke.h"
#include "shared/widgets/app_toast.h"

ChatMultiSelectState::ChatMultiSelectState(QObject* parent)
    : QObject(parent)
{}

void ChatMultiSelectState::setPage(ChatPageState* page)
{
    if (page == m_page) {
        return;
    }
    if (m_page) {
        disconnect(m_page, nullptr, this, nullptr);
    }
    m_page = page;
    if (m_page) {
        // The rows exist once the page is complete.
        connect(m_page, &ChatPageState::ready, this, &ChatMultiSelectState::syncRows);
        // Every change of the chat's messages: a recall among them leaves the selection.
        connect(m_page, &ChatPageState::bodyChanged, this, &ChatMultiSelectState::dropRecalled);
    }
    // Needed besides the ready signal, because the page may have been complete before it was set
    // here. If it has no rows yet, the call does nothing.
    syncRows();
    Q_EMIT pageChanged();
}

void ChatMultiSelectState::setView(QQuickItem* view)
{
    if (view != m_view) {
        m_view = view;
        Q_EMIT pageChanged();
    }
}

void ChatMultiSelectState::syncRows()
{
    ChatRowModel* rows = m_page ? m_page->rowModel() : nullptr;
    if (!rows) {
        return;
    }
    // The row model keeps this callback, so it must cope with this object being gone.
    QPointer self(this);
    rows->setSelection(m_active, m_keys, &isForwardableChatMessage, [self, rows](int row) {
        if (self) {
            self->toggle(rows->messageKeyAt(row));
        }
    });
}

void ChatMultiSelectState::dropRecalled()
{
    const ChatNotifier* chat = m_page ? m_page->chat() : nullptr;
    if (!chat || m_keys.isEmpty()) {
        return;
    }
    bool dropped = false;
    for (const im::MessageRecord& message : chat->state().messages) {
        if (isChatMessageRevoked(message)) {
            const std::optional<QString> key = chatMessageKey(message);
            // The removal stands on the left of the "or" on purpose. With the operands swapped,
            // short-circuiting would skip the removal of each recalled key after the first.
            dropped = (key && m_keys.remove(*key)) || dropped;
        }
    }
    if (dropped) {
        syncRows();
        Q_EMIT changed();
    }
}

void ChatMultiSelectState::setBusy(bool busy)
{
    if (busy != m_busy) {
        m_busy = busy;
        Q_EMIT changed();
    }
}

void ChatMultiSelectState::enter(const QString& key)
{
    m_active = true;
    if (!key.isEmpty()) {
        m_keys.insert(key);
    }
    syncRows();
    Q_EMIT changed();
}

// Does nothing when the mode is off and the selection empty, so calling it twice emits no second
// change.
void ChatMultiSelectState::exit()
{
    if (!m_active && m_keys.isEmpty()) {
        return;
    }
    m_active = false;
    m_keys.clear();
    syncRows();
    Q_EMIT changed();
}

void ChatMultiSelectState::toggle(const QString& key)
{
    if (!m_active || key.isEmpty()) {
        return;
    }
    // Checked before the limit, so with 100 messages selected a tap on a marked one still
    // deselects it.
    if (m_keys.contains(key)) {
        m_keys.remove(key);
    } else if (m_keys.size() >= kMaxSelected) {
        if (m_view && m_page) {
            AppToast::instance().info(m_view,
                                      m_page->texts().text(QStringLiteral("chatSelectLimit")));
        }
        return;
    } else {
        m_keys.insert(key);
    }
    syncRows();
    Q_EMIT changed();
}

// Walks the loaded messages rather than the key set, which has no order. Keys whose message is not
// loaded or can no longer be forwarded are skipped, so the result may be shorter than
// selectedCount.
QList<im::MessageRecord> ChatMultiSelectState::selectedMessages() const
{
    QList<im::MessageRecord> selected;
    const ChatNotifier* chat = m_page ? m_page->chat() : nullptr;
    if (!chat || m_keys.isEmpty()) {
        return selected;
    }
    const ChatState& state = chat->state();
    for (const im::MessageRecord& message : state.messages) {
        const std::optional<QString> key = chatMessageKey(message);
        if (key && m_keys.contains(*key) &&
            isForwardableChatMessage(message, state.outgoingSendStatus.value(*key))) {
            selected.append(message);
        }
    }
    return selected;
}

void ChatMultiSelectState::forwardSelected(bool merged)
{
    // A merged forward goes to one target, while one by one allows several.
    forwardMessages(selectedMessages(), merged, !merged);
}

void ChatMultiSelectState::forwardMessages(QList<im::MessageRecord> messages, bool merged,
                                           bool allowMultiTarget)
{
    if (messages.isEmpty() || m_busy || !m_page || !m_page->container()) {
        return;
    }
    // Stays set for as long as the forward page is open; the callback clears it on either ending.
    setBusy(true);
    QPointer self(this);
    chat_message_forwarding::openForwardPage(
        *m_page->container(),
        chat_message_forwarding::argsFor(*m_page, messages, merged, allowMultiTarget),
        [self](bool sent) {
            if (!self) {
                return;
            }
            self->setBusy(false);
            // Going back keeps the mode and the selection, so the user can try again. Only a
            // completed send ends the mode.
            if (sent && self->m_page && self->m_active) {
                self->exit();
            }
        });
}

void ChatMultiSelectState::favoriteSelected()
{
    if (!m_busy) {
        runFavorites(selectedMessages(), true);
    }
}

void ChatMultiSelectState::favoriteMessages(QList<im::MessageRecord> messages)
{
    if (!m_busy) {
        runFavorites(std::move(messages), false);
    }
}

// fromSelection tells the bar's run from the menu's. Only the bar's run may change the selection
// or end the mode.
QCoro::Task<void> ChatMultiSelectState::runFavorites(QList<im::MessageRecord> messages,
                                                     bool fromSelection)
{
    QPointer self(this);
    if (messages.isEmpty() || !m_page) {
        co_return;
    }
    setBusy(true);
    QCoro::Task<qsizetype> task = chat_message_forwarding::addToFavorites(m_page, messages);
    const qsizetype added = co_await std::move(task);
    if (!self) {
        co_return;
    }
    setBusy(false);
    if (!m_page) {
        co_return;
    }
    const AppLocalizations& texts = m_page->texts();
    if (added < messages.size()) {
        // What was added leaves the selection, so another try adds only what is missing.
        if (fromSelection && m_active) {
            // The additions run from the front of the list, so the first "added" entries are the
            // stored ones. With five messages and two added, the keys at 0 and 1 leave and three
            // stay selected.
            for (qsizetype i = 0; i < added; ++i) {
                m_keys.remove(chatMessageKey(messages.at(i)).value_or(QString()));
            }
            syncRows();
            Q_EMIT changed();
        }
        if (m_view) {
            AppToast::instance().error(m_view,
                                       texts.text(QStringLiteral("chatActionFavoriteFailed")));
        }
        co_return;
    }
    if (m_active && fromSelection) {
        exit();
    }
    if (m_view) {
        AppToast::instance().success(m_view, texts.text(QStringLiteral("chatActionFavoriteAdded")));
    }
}
