#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

// Space that scrolling pages inside the shell keep free at their bottom:
// `ShellLayout.reservedBottom`.
class ShellLayout final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(int reservedBottom READ reservedBottom CONSTANT)

public:
    using QObject::QObject;

    // 62 plus 12, plus the window's bottom safe-area inset, which a desktop window does not have.
    static constexpr int kReservedBottom = 62 + 12;

    static int reservedBottom() { return kReservedBottom; }
};
