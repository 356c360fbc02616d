/*
 * Runs one forward against a list of chats, one awaited request after another. For each target it
 * picks one of three kinds of content, sends it item by item, then sends the note. The shared
 * progress object is both read and written: it gives the item to resume at, gains an entry after
 * each item, and decides whether the note may go. Messages returned by the sends gather in a list
 * per target, which is passed to an open chat on success and on failure alike.
 */
#include "features/chat_forward/providers/chat_forward_sender.h"

#include "core/l10n/app_localizations.h"
#include "core/l10n/locale_notifier.h"
#include "core/logger/app_logger.h"
#include "core/state/provider_container.h"
#include "features/auth/providers/auth_notifier.h"
#include "features/chat/data/chat_message_repository.h"
#include "features/chat/providers/chat_notifier.h"
#include "features/favorites/utils/favorite_chat_file.h"

#include <QPointer>

namespace chat_forward_sender {

namespace {

// A favourite as a chat message: files and images again from storage, texts and notes as text;
// an image or file without its stored file sends nothing.
QCoro::Task<std::optional<im::MessageRecord>> sendFavorite(ChatMessageRepository& repository,
                                                           ChatTarget target, FavoriteItem favorite)
{
    if (favorite.messageType == FavoriteMessageType::image ||
        favorite.messageType == FavoriteMessageType::file) {
        // An empty result is not an error: the caller counts the item as handled but not as
        // content, and goes on with the next favourite.
        if (!favorite.file) {
            co_return std::nullopt;
        }
        ChatFileMessagePayload payload = chatFilePayloadFromFavorite(*favorite.file);
        QCoro::Task<im::MessageRecord> task = repository.sendFileMessage(payload, target);
        co_return co_await std::move(task);
    }
    QCoro::Task<im::MessageRecord> task = repository.sendTextMessage(target, favorite.content);
    co_return co_await std::move(task);
}

// An open chat shows what was sent at once; a chat without a holder loads it when opened.
void handToOpenChat(ProviderContainer& container, const ChatTarget& target,
                    QList<im::MessageRecord> sent)
{
    // The check must come before the read below, because reading the provider would create a
    // holder for a chat that is not open.
    if (sent.isEmpty() || !container.exists(chatProvider(target))) {
        return;
    }
    QPointer<ChatNotifier> chat = &container.read(chatProvider(target));
    // The lambda captures nothing and takes its data as parameters, which live in the coroutine
    // frame; captures would die with the temporary closure at the end of the statement. The task
    // is not awaited, so a std::exception has to be caught and logged inside it, and the weak
    // pointer covers a holder already gone.
    [](QPointer<ChatNotifier> holder, QList<im::MessageRecord> messages) -> QCoro::Task<void> {
        try {
            if (holder) {
                co_await holder->appendSentMessages(std::move(messages));
            }
        } catch (const std::exception& error) {
            AppLogger::w(QStringLiteral("Hand forwarded messages to the chat failed"), error);
        }
    }(chat, std::move(sent));
}

} // namespace

QString mergedTitle(const QString& sourceTitle, const AppLocalizations& texts)
{
    return sourceTitle.isEmpty()
               ? texts.text(QStringLiteral("chatMergedHistoryTitle"))
               : texts.text(QStringLiteral("chatForwardMergedTitle")).arg(sourceTitle);
}

QCoro::Task<void> sendToTargets(ProviderContainer& container, ChatForwardArgs args,
                                QList<ChatTarget> targets, QString note,
                                std::shared_ptr<ChatForwardProgress> progress)
{
    // Without a caller's object the run starts from nothing and its record ends with it, so a
    // later call would send everything again.
    if (!progress) {
        progress = std::make_shared<ChatForwardProgress>();
    }
    // Title, fallback text and user id are worked out before the first await, so all targets of
    // this run get the same values even if the locale or session changes meanwhile.
    const AppLocalizations& texts = lookupAppLocalizations(container.read(localeProvider).state());
    const QString title = mergedTitle(args.title, texts);
    const QString compatibleText = texts.text(QStringLiteral("chatForwardCompatibleText"));
    const std::optional<AuthUser>& user = container.read(authProvider).state().user();
    const std::optional<QString> ownUserId = user ? std::optional<QString>(user->id) : std::nullopt;
    const QString trimmedNote = note.trimmed();
    // Read at each use: the repository follows the session.
    const auto repository = [&container]() -> ChatMessageRepository& {
        return container.read(chatMessageRepositoryProvider);
    };

    for (const ChatTarget& target : targets) {
        const QString id = target.conversationId();
        // This also covers a chat listed twice: the first pass marks it done and the second is
        // skipped.
        if (progress->isDone(id)) {
            continue;
        }
        // Marked after each send that succeeded, so a failure leaves exactly what went.
        const auto handled = [&progress, &id](qsizetype items, bool content) {
            // The first call for a chat creates its entry. The flag only ever turns true: after a
            // sent text, a favourite without its file leaves it true.
            ChatForwardProgress::Target& entry = progress->targets[id];
            entry.itemsHandled = items;
            entry.contentSent = entry.contentSent || content;
        };
        // An unknown chat yields 0. If the third of five messages fails, the count stands at 2,
        // and the next try starts at index 2, that same third message.
        const qsizetype from = progress->targets.value(id).itemsHandled;
        QList<im::MessageRecord> sent;
        try {
            if (!args.favorites.isEmpty()) {
                for (qsizetype i = from; i < args.favorites.size(); ++i) {
                    QCoro::Task<std::optional<im::MessageRecord>> task =
                        sendFavorite(repository(), target, args.favorites.at(i));
                    const std::optional<im::MessageRecord> message = co_await std::move(task);
                    if (message) {
                        sent.append(*message);
                    }
                    handled(i + 1, message.has_value());
                }
            } else if (args.mode == ChatForwardMode::merged) {
                // A merged forward is a single item however many messages it holds, so the count
                // is 0 or 1 here and a retry after it went skips straight to the note.
                if (from == 0 && !args.messages.isEmpty()) {
                    QCoro::Task<im::MessageRecord> task = repository().sendMergedForwardMessage(
                        args.mergedAbstracts, compatibleText, args.messages,
                        args.sourceConversationId, ownUserId, target, title);
                    sent.append(co_await std::move(task));
                    handled(1, true);
                }
            } else {
                for (qsizetype i = from; i < args.messages.size(); ++i) {
                    QCoro::Task<im::MessageRecord> task =
                        repository().forwardMessage(args.messages.at(i), target);
                    sent.append(co_await std::move(task));
                    handled(i + 1, true);
                }
            }
            // The test asks the progress, not the local list, which is empty when an earlier try
            // sent all the content and only the note failed. In that case the loops do nothing and
            // the note alone goes.
            if (!progress->targets.value(id).contentSent) {
                throw ChatForwardNothingSent();
            }
            if (!trimmedNote.isEmpty()) {
                QCoro::Task<im::MessageRecord> task =
                    repository().sendTextMessage(target, trimmedNote);
                sent.append(co_await std::move(task));
            }
            // Set only after the note, so a failed note leaves the chat open for another try.
            progress->targets[id].done = true;
        } catch (...) {
            // What went before the failure shows in an open chat all the same.
            handToOpenChat(container, target, std::move(sent));
            // The rethrow leaves the target loop, so later targets are not tried in this run,
            // while finished ones stay marked as done.
            throw;
        }
        handToOpenChat(container, target, std::move(sent));
    }
}

} // namespace chat_forward_sender
