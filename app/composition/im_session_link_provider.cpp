#include "core/state/provider_container.h"
#include "features/auth/providers/im_session_link.h"
#include "features/im/providers/im_connection_notifier.h"
#include "features/im/providers/im_connection_session_link.h"

// The session holder knows only the link; the IM connection behind it is chosen here.
const Provider<ImSessionLink> imSessionLinkProvider(QStringLiteral("imSessionLink"), [](Ref& ref) {
    auto link = std::make_unique<ImConnectionSessionLink>(ref.read(imConnectionProvider));
    // Whoever connected (the session, a retry of the messages page, a refreshed signature): a
    // refused access token ends the session.
    ref.listen(imConnectionProvider, [link = QPointer<ImConnectionSessionLink>(link.get())](
                                         const ImConnectionState&, const ImConnectionState& next) {
        if (link && next.status() == ImConnectionStatus::failed &&
            next.errorKey() == QStringLiteral("errorUnauthorized")) {
            Q_EMIT link->connectionUnauthorized();
        }
    });
    return link;
});
