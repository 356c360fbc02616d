#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

// The five kinds of AppButton, in their declaration order.
namespace AppButtonVariant {
Q_NAMESPACE
QML_ELEMENT

enum Variant {
    Primary,
    Secondary,
    Text,
    Inline,
    Icon,
};
Q_ENUM_NS(Variant)

} // namespace AppButtonVariant
