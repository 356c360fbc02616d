#include "features/shell/providers/desktop_middle_pane_override_notifier.h"

#include "core/state/provider_container.h"
#include "features/auth/providers/auth_notifier.h"
#include "features/contacts/utils/session_change.h"

const Provider<DesktopMiddlePaneOverrideNotifier>
    desktopMiddlePaneOverrideProvider(QStringLiteral("desktopMiddlePaneOverride"), [](Ref&) {
        return std::make_unique<DesktopMiddlePaneOverrideNotifier>();
    });

const RoutePage& DesktopMiddlePaneOverrideNotifier::contactsPage()
{
    static const RoutePage page{QUrl(QStringLiteral("qrc:/Varmesh/Contacts/ContactsPage.qml")),
                                {{QStringLiteral("embedded"), true}},
                                QStringLiteral("contacts")};
    return page;
}

std::optional<RoutePage> DesktopMiddlePaneOverrideNotifier::build(Ref& ref)
{
    ref.listen(authProvider, [this](const AuthState& previous, const AuthState& next) {
        if (session_change::endsSession(previous, next)) {
            clear();
        }
    });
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
