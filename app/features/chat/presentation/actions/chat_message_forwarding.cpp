/*
 * Turns chat messages into the input of two other features, the forward page and favourites. Both
 * paths take the sender's name from the chat's row model, so a forwarded preview or a favourite
 * carries the label the user saw in the chat. Forwarding is split in two: argsFor takes a snapshot
 * of the page, openForwardPage pushes it and reports the ending through a callback. Favouriting is
 * a coroutine that builds its drafts before the first wait and then stores them one at a time.
 */
#include "features/chat/presentation/actions/chat_message_forwarding.h"

#include "core/l10n/app_localizations.h"
#include "core/l10n/locale_notifier.h"
#include "core/logger/app_logger.h"
#include "core/router/app_router.h"
#include "core/state/provider_container.h"
#include "features/chat/models/chat_state.h"
#include "features/chat/presentation/models/chat_row_model.h"
#include "features/chat/presentation/pages/chat_page_state.h"
#include "features/chat/utils/chat_message_list.h"
#include "features/chat/utils/chat_message_menu_rules.h"
#include "features/favorites/data/favorites_repository.h"
#include "features/favorites/models/favorite_draft.h"
#include "features/favorites/providers/held_favorites_refresh.h"

namespace chat_message_forwarding {

namespace {

// The sender label and avatar the chat's rows show for the message with that key.
struct SenderLabels {
    QString name;
    std::optional<QString> avatarUrl;
};

// Falls back to the record itself when the page has no row model or no row for the key: the
// trimmed nickname, or the trimmed sender id if the nickname is blank, and no avatar.
SenderLabels senderLabelsOf(const ChatPageState& page, const im::MessageRecord& message)
{
    const ChatRowModel* rows = page.rowModel();
    const int row = rows ? rows->rowOfMessage(chatMessageKey(message).value_or(QString())) : -1;
    if (row < 0) {
        const QString fallback = message.nickName.trimmed().isEmpty() ? message.sender.trimmed()
                                                                      : message.nickName.trimmed();
        return {fallback, std::nullopt};
    }
    const QString avatar = rows->avatarUrlAt(row);
    // An empty avatar string becomes nullopt, so callers have a single form of "no avatar" to
    // handle.
    return {rows->senderNameAt(row),
            avatar.isEmpty() ? std::nullopt : std::optional<QString>(avatar)};
}

} // namespace

ChatForwardArgs argsFor(const ChatPageState& page, const QList<im::MessageRecord>& messages,
                        bool merged, bool allowMultiTarget)
{
    ChatForwardArgs args;
    args.mode = merged ? ChatForwardMode::merged : ChatForwardMode::oneByOne;
    args.messages = sortedForForward(messages);
    args.allowMultiTarget = allowMultiTarget;
    if (merged) {
        // Only a merged forward needs preview lines. They are built from the sorted list, so their
        // order matches args.messages, and in the app's current locale, or the default QLocale
        // when the page has no container.
        const QLocale locale =
            page.container() ? page.container()->read(localeProvider).state() : QLocale();
        args.mergedAbstracts = buildMergedAbstracts(
            args.messages,
            [&page](const im::MessageRecord& message) {
                return senderLabelsOf(page, message).name;
            },
            lookupAppLocalizations(locale));
    }
    args.title = page.title();
    args.sourceConversationId = page.target().conversationId();
    return args;
}

void openForwardPage(ProviderContainer& container, ChatForwardArgs args,
                     std::function<void(bool sent)> done)
{
    container.read(appRouterProvider)
        .push(QString::fromLatin1(kForwardPath), QVariant::fromValue(args),
              [done = std::move(done)](const QVariant& result) {
                  // Going back may deliver an invalid or foreign value. The type check turns
                  // everything but a real bool true into false.
                  if (done) {
                      done(result.typeId() == QMetaType::Bool && result.toBool());
                  }
              });
}

QCoro::Task<qsizetype> addToFavorites(QPointer<ChatPageState> page,
                                      QList<im::MessageRecord> messages)
{
    if (!page || !page->container() || messages.isEmpty()) {
        co_return 0;
    }
    // Read once for the run: the chat's title, the conversation and the repository.
    const QString title = page->title();
    const QString conversationId = page->target().conversationId();
    QList<FavoriteDraft> drafts;
    for (const im::MessageRecord& message : messages) {
        const SenderLabels labels = senderLabelsOf(*page, message);
        drafts.append(FavoriteDraft::fromMessage(message, labels.avatarUrl, labels.name,
                                                 conversationId, title));
    }
    // Held apart from the page, so favourites already stored can still be refreshed after the page
    // has gone.
    const QPointer<ProviderContainer> container = page->container();
    qsizetype added = 0;
    for (const FavoriteDraft& draft : drafts) {
        // A page that went away ends the run: the user no longer sees what it would report.
        if (!page || !page->container()) {
            break;
        }
        try {
            QCoro::Task<FavoriteItem> task =
                page->container()->read(favoritesRepositoryProvider).addFavorite(draft);
            co_await std::move(task);
        } catch (const std::exception& error) {
            AppLogger::w(QStringLiteral("Favorite message failed"), error);
            break;
        }
        // Counted only after the wait returned without throwing. With three messages and a failure
        // on the second, the result is 1, and the caller knows that exactly the first message was
        // stored.
        ++added;
    }
    if (added > 0 && container) {
        refreshHeldFavorites(*container);
    }
    co_return added;
}

} // namespace chat_message_forwarding
