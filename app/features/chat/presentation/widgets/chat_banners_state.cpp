/*
 * Turns what a chat's notifiers hold into the values two banners bind to, and signals when a
 * banner has something else to show. Setting the page runs follow, which attaches to the notifiers
 * the page hands out now and then runs followChat and followTodos; later changes of the notifiers
 * enter at those two directly. Each of them compares a key, built from the visible content, with
 * the key it stored last. The getters read the notifiers live and keep no copy, and the actions
 * test the same shown conditions before they call the page.
 */
#include "chat_banners_state.h"

#include "chat_display_support.h"
#include "core/l10n/app_localizations.h"
#include "core/l10n/locale_notifier.h"
#include "features/chat/presentation/pages/chat_page_state.h"
#include "features/chat/providers/chat_notifier.h"
#include "features/chat/providers/group_todo_notifier.h"

ChatBannersState::ChatBannersState(QObject* parent)
    : QObject(parent)
{}

void ChatBannersState::setPage(ChatPageState* page)
{
    if (m_page == page) {
        return;
    }
    if (m_page) {
        disconnect(m_page, nullptr, this, nullptr);
    }
    m_page = page;
    if (m_page) {
        // When ready fires, follow looks the notifiers up again, so one the page could not hand
        // out before is picked up then.
        connect(m_page, &ChatPageState::ready, this, &ChatBannersState::follow);
    }
    follow();
    Q_EMIT pageChanged();
}

void ChatBannersState::follow()
{
    ChatNotifier* chat = m_page ? m_page->chat() : nullptr;
    // Reconnects for another chat or a lost connection, so repeated calls do not connect twice.
    // With no chat the block runs each time and does no harm.
    if (chat != m_chat || !m_chatConnection) {
        QObject::disconnect(m_chatConnection);
        m_chat = chat;
        if (m_chat) {
            m_chatConnection =
                connect(m_chat, &ChatNotifier::changed, this, &ChatBannersState::followChat);
        }
    }
    // The page hands out a to-do holder only for a work group.
    auto* todos = m_page ? qobject_cast<GroupTodoNotifier*>(m_page->todos()) : nullptr;
    if (todos != m_todos || (todos && !m_todoConnection)) {
        QObject::disconnect(m_todoConnection);
        m_todos = todos;
        if (m_todos) {
            m_todoConnection =
                connect(m_todos, &GroupTodoNotifier::changed, this, &ChatBannersState::followTodos);
        }
    }
    ProviderContainer* container = chat_display::containerOf(m_page);
    if (container && !m_localeConnection) {
        // Connected once and kept when the page changes. The to-do key holds no translated text,
        // so the stored keys are cleared to make each visible banner signal in the new language; a
        // hidden one still compares equal and stays quiet.
        m_localeConnection =
            connect(&container->read(localeProvider), &LocaleNotifier::changed, this, [this] {
                m_pinnedShown.clear();
                m_todoShown.clear();
                followChat();
                followTodos();
            });
    }
    followChat();
    followTodos();
}

QString ChatBannersState::pinnedKey() const
{
    // The leading 1 keeps the key of a shown pin from being empty, so it differs from the key of
    // no pin.
    return pinnedShown() ? QStringLiteral("1") + pinnedText() : QString();
}

QString ChatBannersState::todoKey() const
{
    // Three open to-dos with the preview "Pay rent" give "3|Pay rent", so a change of either part
    // counts.
    return todoShown() ? QString::number(todoCount()) + u'|' + todoPreview() : QString();
}

void ChatBannersState::followChat()
{
    const QString shown = pinnedKey();
    if (shown != m_pinnedShown) {
        m_pinnedShown = shown;
        Q_EMIT pinnedChanged();
    }
}

void ChatBannersState::followTodos()
{
    const QString shown = todoKey();
    if (shown != m_todoShown) {
        m_todoShown = shown;
        Q_EMIT todoChanged();
    }
}

bool ChatBannersState::pinnedShown() const
{
    return m_chat && m_chat->state().pinnedMessage.has_value();
}

QString ChatBannersState::pinnedText() const
{
    if (!pinnedShown()) {
        return {};
    }
    const PinnedMessage& pin = *m_chat->state().pinnedMessage;
    return pin.senderName +
           chat_display::texts(m_page).text(QStringLiteral("chatDisplayPinnedSeparator")) +
           pin.content;
}

bool ChatBannersState::todoShown() const
{
    if (!m_todos || !m_page || !m_page->isWorkGroup()) {
        return false;
    }
    const GroupTodoState& state = m_todos->state();
    return !state.isLoading && state.activeCount > 0 && state.hasBannerPreview();
}

QString ChatBannersState::todoPreview() const
{
    return todoShown() ? m_todos->state().bannerPreviewTitle() : QString();
}

int ChatBannersState::todoCount() const
{
    // Caps the count before narrowing it: 3000000000 becomes 2147483647 instead of wrapping.
    return todoShown() ? static_cast<int>(qMin<qint64>(m_todos->state().activeCount, INT_MAX)) : 0;
}

void ChatBannersState::jumpToPinned()
{
    // A pin without a message id still shows its banner, but a tap on it does nothing.
    if (!pinnedShown() || m_chat->state().pinnedMessage->messageId.isEmpty()) {
        return;
    }
    // The page's jump says "Message not found" when the message cannot be found.
    m_page->jumpToMessage(m_chat->state().pinnedMessage->messageId);
}

void ChatBannersState::unpin()
{
    if (pinnedShown()) {
        m_page->unpinMessage();
    }
}

void ChatBannersState::openTodos()
{
    if (todoShown()) {
        m_page->openTodoPage();
    }
}
