/*
 * Runs a whole save as one coroutine: fetch the bytes, ask for a path, write the file, report with
 * a toast. The view may vanish during either wait, so it is checked again before each use.
 */
#include "features/chat/providers/save_chat_file_as.h"

#include "core/l10n/app_localizations.h"
#include "core/l10n/locale_notifier.h"
#include "core/logger/app_logger.h"
#include "core/platform/platform_bridge_providers.h"
#include "core/state/provider_container.h"
#include "features/chat/data/stored_chat_file_fetch.h"
#include "features/chat/utils/local_file_names.h"
#include "shared/widgets/app_toast.h"

#include <QPointer>
#include <QQuickItem>
#include <QSaveFile>

#include <stdexcept>

// The payload is taken by value so that it lives in the coroutine frame; the container is a
// reference and has to outlive the task.
QCoro::Task<void> saveChatFileAs(QQuickItem* context, ChatFileMessagePayload payload,
                                 ProviderContainer& container)
{
    // Becomes null when the item is destroyed during a wait, where the raw pointer would dangle.
    const QPointer<QQuickItem> view(context);
    const AppLocalizations& texts = AppLocalizations::of(container.read(localeProvider).state());
    try {
        const QByteArray bytes =
            co_await fetchStoredChatFile(container, payload, QStringLiteral("file"));
        if (!view) {
            co_return;
        }
        // The name comes from the sender: it is offered only as a plain name in the panel's
        // folder.
        const std::optional<QString> path =
            co_await container.read(savePanelProvider)
                .chooseSavePath(texts.text(QStringLiteral("chatSaveAsTitle")),
                                local_file_names::safeLocalFileName(payload.fileName));
        if (!path) {
            co_return;
        }
        // QSaveFile replaces the target only on commit, so a failed open or short write leaves an
        // existing file as it was.
        QSaveFile file(*path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() ||
            !file.commit()) {
            throw std::runtime_error("cannot write " + path->toStdString() + ": " +
                                     file.errorString().toStdString());
        }
        if (view) {
            AppToast::instance().success(view, texts.text(QStringLiteral("chatSavedToComputer")));
        }
    } catch (const std::exception& error) {
        AppLogger::w(QStringLiteral("Save chat file as failed"), error);
        if (view) {
            AppToast::instance().error(view,
                                       texts.errorMessage(QStringLiteral("errorRequestFailed")));
        }
    }
}
