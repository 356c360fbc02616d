#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// One member tile of a composed group avatar: the name for its initial and its image URL
// (empty for none).
struct GroupAvatarMember {
    Q_GADGET
    QML_VALUE_TYPE(groupAvatarMember)
    Q_PROPERTY(QString displayName MEMBER displayName)
    Q_PROPERTY(QString faceUrl MEMBER faceUrl)

public:
    QString displayName;
    QString faceUrl;

    bool operator==(const GroupAvatarMember&) const = default;
};
