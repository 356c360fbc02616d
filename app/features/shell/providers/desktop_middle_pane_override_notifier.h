#pragma once

#include "core/router/route_page.h"
#include "core/state/notifier.h"
#include "core/state/provider.h"

#include <QUrl>
#include <QVariantMap>

#include <optional>

// The page the shell's middle pane shows in place of the current branch: the embedded contacts
// list while the rail's Contacts entry is chosen, else none. It belongs to the signed-in user's
// session, so the next user starts with the branch.
class DesktopMiddlePaneOverrideNotifier final : public Notifier<std::optional<RoutePage>> {
    Q_OBJECT
    Q_PROPERTY(bool active READ active NOTIFY changed)
    Q_PROPERTY(QUrl source READ source NOTIFY changed)
    Q_PROPERTY(QVariantMap properties READ properties NOTIFY changed)

public:
    // The one page ever set; the same value every time, so setting it again changes nothing.
    static const RoutePage& contactsPage();

    bool active() const { return state().has_value(); }
    QUrl source() const { return state() ? state()->source : QUrl(); }
    QVariantMap properties() const { return state() ? state()->properties : QVariantMap(); }

    Q_INVOKABLE void show();
    Q_INVOKABLE void clear();

protected:
    std::optional<RoutePage> build(Ref& ref) override;
};

extern const Provider<DesktopMiddlePaneOverrideNotifier> desktopMiddlePaneOverrideProvider;
