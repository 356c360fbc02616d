#pragma once

#include <QList>
#include <QRect>
#include <QString>

#include <optional>

// One display attached to the system, in the logical pixels of the desktop.
struct DisplayInfo {
    QString name;
    QRect geometry;
    // The part of the display that windows may use (without panels and docks).
    QRect availableGeometry;
    qreal devicePixelRatio = 1.0;
    bool primary = false;
};

// The displays of the system.
class ScreenInfo {
public:
    virtual ~ScreenInfo() = default;

    // The primary display first; empty when the system reports none.
    virtual QList<DisplayInfo> displays() const = 0;
    virtual std::optional<DisplayInfo> primaryDisplay() const = 0;
};
