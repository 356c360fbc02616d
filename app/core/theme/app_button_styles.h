#pragma once

#include "core/theme/app_button_style.h"
#include "core/theme/app_button_variant.h"

// The button styles: `primary` (raised), `secondary` (outlined), `text` and `inline` (flat).
namespace AppButtonStyles {

AppButtonStyle primary();
AppButtonStyle secondary();
AppButtonStyle text();
AppButtonStyle inlineText();

// The style of a kind of AppButton; the icon kind has no label and takes the text style.
AppButtonStyle forVariant(AppButtonVariant::Variant variant);

// The horizontal padding of a primary or secondary button that sizes to its content.
inline constexpr int kCompactHorizontalPadding = 16;

} // namespace AppButtonStyles
