/*
 * Turns a text variant into its size, weight and colour through one switch, taking the colours
 * from AppColors so that text follows a change of the palette.
 */
#include "core/theme/app_text_styles.h"

#include "core/theme/app_colors.h"

namespace {

// Zero marks a style that sets no weight of its own; it is not a point on the 100-900 scale.
constexpr int kRegular = 0;
constexpr int kMedium = 500;
constexpr int kSemiBold = 600;
constexpr int kBold = 700;

AppTextStyle style(int pixelSize, int weight, QRgb color)
{
    // fromRgba keeps the alpha byte, which the QColor constructor for a QRgb ignores: 0xFF18181C
    // becomes alpha 255, red 24, green 24, blue 28.
    return AppTextStyle{pixelSize, weight, QColor::fromRgba(color)};
}

} // namespace

AppTextStyle AppTextStyles::resolve(AppTextVariant::Variant variant)
{
    // Without a default label the compiler can point out a variant that has no style yet. The
    // fallback after the switch has the same values as Body, so a change to Body has to be made in
    // both places.
    switch (variant) {
    case AppTextVariant::TitleLarge:
        return style(24, kBold, AppColors::ink);
    case AppTextVariant::Subtitle:
        return style(15, kRegular, AppColors::secondaryText);
    case AppTextVariant::BodyLarge:
        return style(18, kSemiBold, AppColors::ink);
    case AppTextVariant::Body:
        return style(16, kRegular, AppColors::secondaryText);
    case AppTextVariant::Label:
        return style(14, kMedium, AppColors::secondaryText);
    case AppTextVariant::Caption:
        return style(13, kRegular, AppColors::tertiaryText);
    case AppTextVariant::Hint:
        return style(14, kRegular, AppColors::secondaryText);
    case AppTextVariant::AppBar:
        return style(18, kSemiBold, AppColors::ink);
    case AppTextVariant::Brand:
        return style(20, kSemiBold, AppColors::ink);
    }
    // A number from QML that names no variant.
    return style(16, kRegular, AppColors::secondaryText);
}
