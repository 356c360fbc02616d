/*
 * Maps each kind of button to a fixed style value, with forVariant choosing among the four
 * builders. The values are filled in by position (minimum height, radius, label size, label
 * weight, horizontal padding, vertical padding), so reordering the struct's int fields would still
 * compile and silently shift these numbers.
 */
#include "core/theme/app_button_styles.h"

namespace {

constexpr int kMedium = 500;
constexpr int kSemiBold = 600;
// Material 3's own padding of raised and outlined buttons.
constexpr int kMaterialHorizontalPadding = 24;

} // namespace

AppButtonStyle AppButtonStyles::primary()
{
    return AppButtonStyle{48, 12, 16, kSemiBold, kMaterialHorizontalPadding, 0};
}

AppButtonStyle AppButtonStyles::secondary()
{
    return AppButtonStyle{48, 12, 16, kSemiBold, kMaterialHorizontalPadding, 0};
}

AppButtonStyle AppButtonStyles::text()
{
    return AppButtonStyle{0, -1, 14, kSemiBold, 8, 4};
}

AppButtonStyle AppButtonStyles::inlineText()
{
    return AppButtonStyle{0, -1, 14, kMedium, 12, 0};
}

AppButtonStyle AppButtonStyles::forVariant(AppButtonVariant::Variant variant)
{
    // There is no default label, so the compiler can warn about a kind added without a style. The
    // number 5, one past Icon, leaves the switch and gets the text style.
    switch (variant) {
    case AppButtonVariant::Primary:
        return primary();
    case AppButtonVariant::Secondary:
        return secondary();
    case AppButtonVariant::Inline:
        return inlineText();
    case AppButtonVariant::Text:
    case AppButtonVariant::Icon:
        break;
    }
    return text();
}
