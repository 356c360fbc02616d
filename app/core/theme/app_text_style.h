#pragma once

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

// A text style of the theme: size in logical pixels, weight on the 100-900 scale (0 when the
// style leaves it to the surrounding text, i.e. regular) and colour.
struct AppTextStyle {
    Q_GADGET
    QML_VALUE_TYPE(appTextStyle)
    Q_PROPERTY(int pixelSize MEMBER pixelSize CONSTANT)
    Q_PROPERTY(int weight MEMBER weight CONSTANT)
    Q_PROPERTY(QColor color MEMBER color CONSTANT)

public:
    int pixelSize = 14;
    int weight = 0;
    QColor color;

    bool operator==(const AppTextStyle&) const = default;
};
