#pragma once

#include "core/state/notifier.h"
#include "core/state/provider.h"

class PreferenceStore;

// The height of the desktop composer in logical pixels, shared by all chats and remembered in
// the preference "chat_desktop_composer_height". Lives for the whole run once created.
class DesktopComposerHeightNotifier final : public Notifier<double> {
    Q_OBJECT
    Q_PROPERTY(double height READ state NOTIFY changed)

public:
    static constexpr double defaultHeight = 160;
    static constexpr double minHeight = 120;
    static inline const QString preferenceKey = QStringLiteral("chat_desktop_composer_height");

    // The height clamped to [120, maxHeight]; a bound below 120 counts as 120.
    Q_INVOKABLE void dragTo(double height, double maxHeight);
    // Stores the current height; a failed write is logged.
    Q_INVOKABLE void persist();

protected:
    // The stored height when it is at least 120, else 160 (a smaller stored value is ignored).
    double build(Ref& ref) override;

private:
    PreferenceStore* m_preferences = nullptr;
};

extern const Provider<DesktopComposerHeightNotifier> desktopComposerHeightProvider;
