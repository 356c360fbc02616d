#pragma once

#include "core/router/route_page.h"
#include "core/state/notifier.h"
#include "core/state/provider.h"

#include <QUrl>
#include <QVariantMap>

#include <optional>

// The page the shell's middle pane shows in place of the current branch: the embedded contacts
// list (the pane page of "/contacts", as its area hands it in) while the rail's Contacts entry is
// chosen, else none. It belongs to the signed-in user's session, so the next user starts with the
// branch.
class DesktopMiddlePaneOverrideNotifier final : public Notifier<std::optional<RoutePage>> {
    Q_OBJECT
    Q_PROPERTY(bool active READ active NOTIFY changed)
    Q_PROPERTY(QUrl source READ source NOTIFY changed)
    Q_PROPERTY(QVariantMap properties READ properties NOTIFY changed)

public:
    // `page` is the one page ever set; setting it again changes nothing.
    explicit DesktopMiddlePaneOverrideNotifier(RoutePage page)
        : m_page(std::move(page))
    {}

    bool active() const { return state().has_value(); }
    QUrl source() const { return state() ? state()->source : QUrl(); }
    QVariantMap properties() const { return state() ? state()->properties : QVariantMap(); }

    Q_INVOKABLE void show();
    Q_INVOKABLE void clear();

protected:
    std::optional<RoutePage> build(Ref& ref) override;

private:
    const RoutePage m_page;
};

extern const Provider<DesktopMiddlePaneOverrideNotifier> desktopMiddlePaneOverrideProvider;
