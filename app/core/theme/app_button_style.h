#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

// How one kind of button looks: its minimum height (0: none, the tap target shrinks to the
// content), its corner radius (-1: fully rounded ends), its label text and its padding.
struct AppButtonStyle {
    Q_GADGET
    QML_VALUE_TYPE(appButtonStyle)
    Q_PROPERTY(int minimumHeight MEMBER minimumHeight CONSTANT)
    Q_PROPERTY(int radius MEMBER radius CONSTANT)
    Q_PROPERTY(int labelPixelSize MEMBER labelPixelSize CONSTANT)
    Q_PROPERTY(int labelWeight MEMBER labelWeight CONSTANT)
    Q_PROPERTY(int horizontalPadding MEMBER horizontalPadding CONSTANT)
    Q_PROPERTY(int verticalPadding MEMBER verticalPadding CONSTANT)

public:
    int minimumHeight = 0;
    int radius = -1;
    int labelPixelSize = 14;
    int labelWeight = 600;
    int horizontalPadding = 0;
    int verticalPadding = 0;

    bool operator==(const AppButtonStyle&) const = default;
};
