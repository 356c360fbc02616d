#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The letter an avatar shows when it has no image: the first character of the trimmed name,
// upper-cased, or "?" for a blank name. The character is a whole one as the reader sees it (a
// joined emoji, a flag, a letter with its accents).
class AvatarInitial final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    static QString of(const QString& displayName);

    Q_INVOKABLE QString initialOf(const QString& displayName) const { return of(displayName); }
};
