/*
 * Downloads and opens a chat file, never twice at once for the same file id within one holder, and
 * turns a failure into a toast. The ids under way sit in a set that start() checks and the
 * coroutine fills and empties.
 */
#include "features/chat_history/presentation/pages/chat_file_downloads.h"

#include "core/l10n/app_localizations.h"
#include "core/l10n/locale_notifier.h"
#include "core/state/provider_container.h"
#include "features/chat/providers/chat_notifier.h"
#include "shared/widgets/app_toast.h"

#include <QPointer>
#include <QQuickItem>

namespace {

// Takes its arguments by value because it outlives the call to start(); the shared set stays alive
// even when its owner goes first.
QCoro::Task<void> download(QPointer<QObject> owner, ProviderContainer* container,
                           QPointer<ChatNotifier> chat, ChatFileMessagePayload payload,
                           QPointer<QQuickItem> view, std::shared_ptr<QSet<QString>> running)
{
    const QString fileId = payload.fileId;
    running->insert(fileId);
    const bool opened = co_await chat->downloadFile(payload, view);
    running->remove(fileId);
    if (!owner || opened || !view) {
        co_return;
    }
    const AppLocalizations& texts = lookupAppLocalizations(container->read(localeProvider).state());
    AppToast::instance().error(view, texts.errorMessage(QStringLiteral("chatFileDownloadFailed")));
}

} // namespace

void ChatFileDownloads::start(QObject* owner, ProviderContainer& container,
                              const ChatTarget& target, const ChatFileMessagePayload& payload,
                              QQuickItem* context)
{
    if (m_running->contains(payload.fileId)) {
        return;
    }
    QPointer<ChatNotifier> chat(&container.read(chatProvider(target)));
    // The task runs at once up to its first wait, so the id is in the set before start() returns.
    download(owner, &container, chat, payload, context, m_running);
}
