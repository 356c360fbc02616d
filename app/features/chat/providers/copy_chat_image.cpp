/*
 * Downloads a chat image, offers it to the clipboard and only then records it as the copied file,
 * so a failure at either earlier step leaves the previous record standing.
 */
#include "features/chat/providers/copy_chat_image.h"

#include "core/l10n/app_localizations.h"
#include "core/l10n/locale_notifier.h"
#include "core/logger/app_logger.h"
#include "core/platform/platform_bridge_providers.h"
#include "core/state/provider_container.h"
#include "features/chat/data/stored_chat_file_fetch.h"
#include "features/chat/providers/copied_chat_file_notifier.h"
#include "features/chat/utils/chat_image_hash.h"
#include "shared/widgets/app_toast.h"

#include <QPointer>
#include <QQuickItem>

#include <stdexcept>

QCoro::Task<void> copyChatImage(QQuickItem* context, ChatFileMessagePayload payload,
                                ProviderContainer& container)
{
    // The item can be destroyed while the download is suspended; the guarded pointer then turns
    // null and the toast is skipped.
    const QPointer<QQuickItem> view(context);
    const AppLocalizations& texts = AppLocalizations::of(container.read(localeProvider).state());
    try {
        const QByteArray bytes =
            co_await fetchStoredChatFile(container, payload, QStringLiteral("image"));
        // A refusal by the clipboard is turned into an exception so that it takes the same log and
        // toast path as a failed download.
        if (!container.read(clipboardProvider).setImageBytes(bytes, payload.contentType)) {
            throw std::runtime_error("image could not be decoded");
        }
        container.read(copiedChatFileProvider)
            .set(CopiedChatFile{payload, true, chatImageHash(bytes)});
    } catch (const std::exception& error) {
        AppLogger::w(QStringLiteral("Copy chat image failed"), error);
        if (view) {
            AppToast::instance().error(view,
                                       texts.errorMessage(QStringLiteral("errorRequestFailed")));
        }
    }
}
