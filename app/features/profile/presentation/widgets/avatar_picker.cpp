/*
 * Runs the picker and the crop dialog one after the other as coroutines, passing the picked path
 * from the first to the second. Both answers go through the same conversion to a path.
 */
#include "features/profile/presentation/widgets/avatar_picker.h"

#include "shared/widgets/dialog_presenter.h"

#include <QPointer>
#include <QQuickItem>

namespace {

std::optional<QString> pathOf(const std::optional<QVariant>& answer)
{
    if (!answer) {
        return std::nullopt;
    }
    const QString path =
        answer->toUrl().isLocalFile() ? answer->toUrl().toLocalFile() : answer->toString();
    if (path.isEmpty()) {
        return std::nullopt;
    }
    return path;
}

} // namespace

QCoro::Task<std::optional<QString>> pickAndCropAvatarImage(QQuickItem* context, QString title)
{
    QPointer<QQuickItem> page(context);
    const std::optional<QString> picked =
        pathOf(co_await DialogPresenter::present(context, avatar_picker::kPickerComponent));
    // The item can be destroyed while the picker is open, and the crop dialog needs it.
    if (!picked || !page) {
        co_return std::nullopt;
    }
    co_return co_await showDesktopAvatarCropDialog(page, *picked, title);
}

QCoro::Task<std::optional<QString>> showDesktopAvatarCropDialog(QQuickItem* context, QString path,
                                                                QString title)
{
    QVariantMap properties;
    properties.insert(QStringLiteral("file"), path);
    properties.insert(QStringLiteral("titleText"), title);
    co_return pathOf(
        co_await DialogPresenter::present(context, avatar_picker::kCropComponent, properties));
}
