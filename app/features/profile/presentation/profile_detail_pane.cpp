#include "features/profile/presentation/profile_detail_pane.h"

#include "core/router/app_router.h"
#include "core/state/provider_container.h"

namespace profile_detail_pane {

void open(ProviderContainer& container, const QString& child, bool embedded)
{
    Q_UNUSED(embedded)
    const QString location =
        child.startsWith(QLatin1Char('/')) ? child : QStringLiteral("/profile/") + child;
    container.read(appRouterProvider).push(location, QVariant(), AppRouter::ResultCallback());
}

void close(ProviderContainer& container, bool embedded)
{
    Q_UNUSED(embedded)
    container.read(appRouterProvider).pop();
}

} // namespace profile_detail_pane
