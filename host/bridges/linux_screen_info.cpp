/*
 * Turns Qt's screens into DisplayInfo values afresh on each call and keeps no state in between.
 * Both queries go through describe(), so they report a screen the same way.
 */
#include "bridges/linux_screen_info.h"

#include "core/platform/plugin_registry.h"

#include <QGuiApplication>
#include <QScreen>

namespace {

DisplayInfo describe(const QScreen& screen, bool primary) {
    return DisplayInfo{screen.name(), screen.geometry(), screen.availableGeometry(),
                       screen.devicePixelRatio(), primary};
}

} // namespace

QList<DisplayInfo> LinuxScreenInfo::displays() const {
    const QScreen* primary = QGuiApplication::primaryScreen();
    QList<DisplayInfo> displays;
    // Without a primary screen nothing is put in front, and the other screens keep Qt's order.
    if (primary) {
        displays.append(describe(*primary, true));
    }
    for (const QScreen* screen : QGuiApplication::screens()) {
        // The primary screen is already in the list: screens A, B, C with B primary come out as B,
        // A, C.
        if (screen != primary) {
            displays.append(describe(*screen, false));
        }
    }
    return displays;
}

std::optional<DisplayInfo> LinuxScreenInfo::primaryDisplay() const {
    const QScreen* primary = QGuiApplication::primaryScreen();
    return primary ? std::optional<DisplayInfo>(describe(*primary, true)) : std::nullopt;
}

void registerScreenInfoBridge(PluginRegistrar& registrar) {
    registrar.publish<ScreenInfo>(std::make_unique<LinuxScreenInfo>());
}
