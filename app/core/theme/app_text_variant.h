#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

// The named text styles of AppText. QML needs enum values that start with a capital letter:
// `AppTextVariant.TitleLarge` is the variant titleLarge.
namespace AppTextVariant {
Q_NAMESPACE
QML_ELEMENT

enum Variant {
    TitleLarge,
    Subtitle,
    BodyLarge,
    Body,
    Label,
    Caption,
    Hint,
    AppBar,
    Brand,
};
Q_ENUM_NS(Variant)

} // namespace AppTextVariant
