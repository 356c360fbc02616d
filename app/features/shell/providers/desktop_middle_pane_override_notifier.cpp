#include "features/shell/providers/desktop_middle_pane_override_notifier.h"

#include "core/state/provider_container.h"

const Provider<DesktopMiddlePaneOverrideNotifier> desktopMiddlePaneOverrideProvider(
    QStringLiteral("desktopMiddlePaneOverride"),
    [](Ref&) { return std::make_unique<DesktopMiddlePaneOverrideNotifier>(); },
    {.sessionScoped = true});

const RoutePage& DesktopMiddlePaneOverrideNotifier::contactsPage()
{
    static const RoutePage page{QUrl(QStringLiteral("qrc:/Varmesh/Contacts/ContactsPage.qml")),
                                {{QStringLiteral("embedded"), true}},
                                QStringLiteral("contacts")};
    return page;
}

std::optional<RoutePage> DesktopMiddlePaneOverrideNotifier::build(Ref&)
{
    return std::nullopt;
}

void DesktopMiddlePaneOverrideNotifier::show()
{
    setState(contactsPage());
}

void DesktopMiddlePaneOverrideNotifier::clear()
{
    setState(std::nullopt);
}
