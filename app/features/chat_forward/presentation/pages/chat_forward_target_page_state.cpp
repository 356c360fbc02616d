/*
 * Drives a page that picks conversations and forwards to them. Once the component is complete,
 * three provider subscriptions rebuild the target list whenever conversations, names or profiles
 * change. A tap either toggles an id in m_selected or goes straight to confirmAndSend, where
 * sendSelected ends up as well. That coroutine asks, sends and then closes the page or reports the
 * failure; m_sending blocks taps, sending and going back in the meantime.
 */
#include "features/chat_forward/presentation/pages/chat_forward_target_page_state.h"

#include "app_engine.h"
#include "core/l10n/app_localizations.h"
#include "core/l10n/locale_notifier.h"
#include "core/logger/app_logger.h"
#include "core/router/app_router.h"
#include "features/chat_forward/providers/chat_forward_sender.h"
#include "features/messages/providers/conversation_display_names_notifier.h"
#include "features/messages/providers/conversation_list_notifier.h"
#include "features/messages/providers/conversation_peer_profiles_notifier.h"
#include "features/messages/utils/conversation_chat_target.h"
#include "shared/widgets/app_toast.h"
#include "shared/widgets/dialog_presenter.h"

namespace {

const QUrl kConfirmDialog(QStringLiteral("qrc:/Varmesh/ChatForward/ChatForwardConfirmDialog.qml"));

} // namespace

ChatForwardTargetPageState::ChatForwardTargetPageState(QObject* parent)
    : QObject(parent)
{}

ChatForwardTargetPageState::~ChatForwardTargetPageState() = default;

QVariant ChatForwardTargetPageState::argsValue() const
{
    return m_args ? QVariant::fromValue(*m_args) : QVariant();
}

void ChatForwardTargetPageState::setArgs(const QVariant& args)
{
    // A value of another type is ignored: earlier arguments stay, and without any valid() remains
    // false.
    if (args.metaType() != QMetaType::fromType<ChatForwardArgs>()) {
        return;
    }
    m_args = args.value<ChatForwardArgs>();
    Q_EMIT argsChanged();
}

void ChatForwardTargetPageState::setView(QQuickItem* view)
{
    if (view != m_view) {
        m_view = view;
        Q_EMIT argsChanged();
    }
}

void ChatForwardTargetPageState::componentComplete()
{
    AppEngine* engine = AppEngine::of(this);
    if (!engine) {
        return;
    }
    ProviderContainer& container = engine->container();
    m_container = &container;
    // Titles and pictures come from other providers than the list itself, so each of the three has
    // to trigger a rebuild.
    m_listSubscription = container.listen(conversationListProvider, [this] { refreshEntries(); });
    m_namesSubscription =
        container.listen(conversationDisplayNamesProvider, [this] { refreshEntries(); });
    m_profilesSubscription =
        container.listen(conversationPeerProfilesProvider, [this] { refreshEntries(); });
    refreshEntries();
}

// Needs m_container; the callers check it first. Groups take their title from the display names,
// other conversations from the peer profiles.
QString ChatForwardTargetPageState::titleOf(const im::ConversationRecord& conversation) const
{
    if (conversation.type == im::ConversationType::Group) {
        return m_container->read(conversationDisplayNamesProvider).titleFor(conversation);
    }
    return m_container->read(conversationPeerProfilesProvider).titleFor(conversation);
}

void ChatForwardTargetPageState::refreshEntries()
{
    if (!m_container) {
        return;
    }
    const ConversationListState& list = m_container->read(conversationListProvider).state();
    const ConversationPeerProfilesNotifier& profiles =
        m_container->read(conversationPeerProfilesProvider);
    QList<ForwardTargetListModel::Entry> entries;
    entries.reserve(list.conversations.size());
    for (const ConversationPtr& conversation : list.conversations) {
        if (!conversation) {
            continue;
        }
        // A one-to-one chat shows its peer's picture from the profiles, other conversations the
        // one in their own record. No picture ends as an empty string.
        const std::optional<QString> face = conversation->type == im::ConversationType::C2c
                                                ? profiles.faceUrlFor(*conversation)
                                                : std::optional<QString>(conversation->faceUrl);
        ForwardTargetListModel::Entry entry;
        entry.conversationId = conversation->conversationID;
        entry.title = titleOf(*conversation);
        entry.avatarUrl = face.value_or(QString());
        entries.append(entry);
    }
    m_targets.setEntries(std::move(entries));
}

void ChatForwardTargetPageState::setSearchText(const QString& text)
{
    if (text == m_searchText) {
        return;
    }
    m_searchText = text;
    m_targets.setSearch(text);
    Q_EMIT searchTextChanged();
}

std::optional<ChatTarget> ChatForwardTargetPageState::targetOf(const QString& conversationId) const
{
    if (!m_container) {
        return std::nullopt;
    }
    const ConversationPtr conversation =
        m_container->read(conversationListProvider).state().find(conversationId);
    // Empty when the conversation has left the list or cannot be turned into a chat target; a tap
    // in single-target mode then does nothing.
    return conversation ? toChatTarget(*conversation, titleOf(*conversation)) : std::nullopt;
}

void ChatForwardTargetPageState::tapRow(int row)
{
    const QString id = m_targets.conversationIdAt(row);
    if (id.isEmpty() || m_sending || !m_args) {
        return;
    }
    if (m_args->allowMultiTarget) {
        // remove() tells whether the id was ticked, so a second tap on the same row unticks it.
        if (!m_selected.remove(id)) {
            m_selected.insert(id);
        }
        m_targets.setSelected(m_selected);
        Q_EMIT selectionChanged();
        return;
    }
    if (const std::optional<ChatTarget> target = targetOf(id)) {
        confirmAndSend({*target});
    }
}

QList<ChatTarget> ChatForwardTargetPageState::selectedTargets() const
{
    QList<ChatTarget> targets;
    if (!m_container) {
        return targets;
    }
    // Walks the conversation list rather than m_selected, because a QSet has no order. A ticked id
    // that is no longer in the list gives no target.
    for (const ConversationPtr& conversation :
         m_container->read(conversationListProvider).state().conversations) {
        if (conversation && m_selected.contains(conversation->conversationID)) {
            if (std::optional<ChatTarget> target =
                    toChatTarget(*conversation, titleOf(*conversation))) {
                targets.append(*target);
            }
        }
    }
    return targets;
}

void ChatForwardTargetPageState::sendSelected()
{
    if (!m_sending && !m_selected.isEmpty()) {
        confirmAndSend(selectedTargets());
    }
}

void ChatForwardTargetPageState::back()
{
    if (m_container && !m_sending) {
        m_container->read(appRouterProvider).pop();
    }
}

void ChatForwardTargetPageState::setSending(bool sending)
{
    if (sending != m_sending) {
        m_sending = sending;
        Q_EMIT sendingChanged();
    }
}

// The callers drop the returned task, and the coroutine runs on by itself. It takes the targets by
// value because it uses them again after the dialog, when the caller's list is gone. The page may
// be destroyed during either wait, so self is checked before members are used again.
QCoro::Task<void> ChatForwardTargetPageState::confirmAndSend(QList<ChatTarget> targets)
{
    QPointer self(this);
    if (targets.isEmpty() || !m_view || !m_container || !m_args) {
        co_return;
    }
    const AppLocalizations& texts =
        lookupAppLocalizations(m_container->read(localeProvider).state());
    QStringList titles;
    for (const ChatTarget& target : targets) {
        titles.append(target.title);
    }
    const QString sendTo = texts.text(QStringLiteral("chatForwardSendTo")) + QLatin1Char(' ') +
                           titles.join(QStringLiteral("、"));
    const QVariantMap properties{{QStringLiteral("sendToText"), sendTo}};
    QCoro::Task<std::optional<QVariant>> asked =
        DialogPresenter::present(m_view, kConfirmDialog, properties);
    const std::optional<QVariant> raw = co_await std::move(asked);
    const QVariant answer = DialogPresenter::plainAnswer(raw);
    // Only a map counts as an answer; a dialog closed in another way ends here with nothing sent
    // and the ticks untouched.
    if (!self || answer.metaType() != QMetaType::fromType<QVariantMap>()) {
        co_return;
    }
    const QVariantMap chosen = answer.toMap();
    // A missing "send" reads as false. m_sending is checked again because another confirmation may
    // have started a send while this dialog was open.
    if (!chosen.value(QStringLiteral("send")).toBool() || m_sending) {
        co_return;
    }
    setSending(true);
    bool ok = true;
    try {
        // m_progress is the same object on each try of this page, which is how a repeated send
        // knows what already went.
        QCoro::Task<void> task = chat_forward_sender::sendToTargets(
            *m_container, *m_args, targets, chosen.value(QStringLiteral("note")).toString(),
            m_progress);
        co_await std::move(task);
    } catch (const std::exception& error) {
        AppLogger::w(QStringLiteral("Forward message failed"), error);
        ok = false;
    }
    if (!self) {
        co_return;
    }
    // m_sending stays true on success, so the closing page accepts no further tap or send.
    if (ok) {
        m_container->read(appRouterProvider).pop(true);
        co_return;
    }
    // Unlocks the page for another try; m_selected has not been changed.
    setSending(false);
    if (m_view) {
        // The texts are looked up afresh, since the language may have changed during the waits.
        AppToast::instance().error(m_view,
                                   lookupAppLocalizations(m_container->read(localeProvider).state())
                                       .text(QStringLiteral("chatForwardFailed")));
    }
}
