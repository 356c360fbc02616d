/*
 * Keeps the composer height in memory while it is dragged and touches the preference store only to
 * read it at build or when asked to persist.
 */
#include "features/chat/providers/desktop_composer_height_notifier.h"

#include "core/logger/app_logger.h"
#include "core/state/provider_container.h"
#include "core/storage/platform_store_providers.h"

#include <algorithm>
#include <cmath>

const Provider<DesktopComposerHeightNotifier>
    desktopComposerHeightProvider(QStringLiteral("desktopComposerHeight"), [](Ref&) {
        return std::make_unique<DesktopComposerHeightNotifier>();
    });

double DesktopComposerHeightNotifier::build(Ref& ref)
{
    m_preferences = &ref.read(preferenceStoreProvider);
    const std::optional<double> stored = m_preferences->getDouble(preferenceKey);
    // Without the finite check a stored infinity would pass the minimum test and become the
    // height.
    if (stored && std::isfinite(*stored) && *stored >= minHeight) {
        return *stored;
    }
    return defaultHeight;
}

void DesktopComposerHeightNotifier::dragTo(double height, double maxHeight)
{
    if (std::isnan(height)) {
        return;
    }
    // std::clamp needs a lower bound that does not exceed the upper one: with a maxHeight of 80
    // the bound becomes 120, so a height of 300 ends at 120.
    const double bound = std::isnan(maxHeight) ? minHeight : std::max(maxHeight, minHeight);
    setState(std::clamp(height, minHeight, bound));
}

void DesktopComposerHeightNotifier::persist()
{
    try {
        m_preferences->setDouble(preferenceKey, state());
    } catch (const PreferenceStoreError& error) {
        AppLogger::w(QStringLiteral("Saving the composer height failed"), error);
    }
}
