#pragma once

#include "features/auth/providers/im_session_link.h"

#include <QPointer>

class ImConnectionNotifier;

// The signed-in session's steps carried out by the IM connection holder.
class ImConnectionSessionLink final : public ImSessionLink {
    Q_OBJECT

public:
    explicit ImConnectionSessionLink(ImConnectionNotifier& connection);

    QCoro::Task<void> connectIm() override;
    QCoro::Task<void> disconnectIm() override;
    QCoro::Task<void> syncSelfProfile(QString nickName, QString faceUrl) override;

private:
    QPointer<ImConnectionNotifier> m_connection;
};
