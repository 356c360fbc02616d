/*
 * Bodies that finish at once: the three coroutines return without contacting a service, reporting
 * a failure or emitting connectionUnauthorized, and the profile values are ignored.
 */
#include "features/auth/providers/im_session_link.h"

const Provider<ImSessionLink> imSessionLinkProvider(QStringLiteral("imSessionLink"), [](Ref&) {
    return std::make_unique<ImSessionLink>();
});

QCoro::Task<void> ImSessionLink::connectIm()
{
    co_return;
}

QCoro::Task<void> ImSessionLink::disconnectIm()
{
    co_return;
}

QCoro::Task<void> ImSessionLink::syncSelfProfile(QString nickName, QString faceUrl)
{
    Q_UNUSED(nickName);
    Q_UNUSED(faceUrl);
    co_return;
}
