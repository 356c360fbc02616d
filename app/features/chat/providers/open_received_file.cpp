/*
 * Decides from the file name whether opening needs the user's consent, asks if so, and hands the
 * path to the system's URL opener.
 */
#include "features/chat/providers/open_received_file.h"

#include "core/logger/app_logger.h"
#include "core/platform/platform_bridge_providers.h"
#include "core/state/provider_container.h"
#include "features/chat/utils/received_file_risk.h"
#include "shared/widgets/dialog_presenter.h"

#include <QFileInfo>
#include <QPointer>
#include <QQuickItem>

QCoro::Task<bool> openReceivedFile(QQuickItem* context, QString localPath,
                                   ProviderContainer& container)
{
    const QString fileName = QFileInfo(localPath).fileName();
    if (received_file_risk::needsConfirmationToOpen(fileName)) {
        const QPointer<QQuickItem> view(context);
        if (!view) {
            co_return false;
        }
        QVariantMap properties;
        properties.insert(QStringLiteral("fileName"), fileName);
        const std::optional<QVariant> answer = co_await DialogPresenter::present(
            view, open_received_file::kConfirmDialog, std::move(properties));
        // A dialog that ends without an answer counts as a refusal, like an explicit no.
        if (!answer || answer->toBool() != true) {
            AppLogger::i(QStringLiteral("Opening a runnable received file was not confirmed"));
            co_return false;
        }
    }
    // fromLocalFile treats the whole string as a path, so a # or % in a file name is not read as
    // URL syntax.
    co_return container.read(urlOpenerProvider).openUrl(QUrl::fromLocalFile(localPath));
}
