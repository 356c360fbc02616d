/*
 * Gives QML the theme's constants: colours are converted from AppColors, and text and button
 * styles are looked up by variant. The object holds no state, so the colour getters are static and
 * C++ code can call them without an instance. installFonts stands apart: it changes process-wide
 * font settings and has to run before views are built.
 */
#include "core/theme/app_theme.h"

#include "core/theme/app_button_styles.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_text_styles.h"

#include <QFont>
#include <QGuiApplication>

AppTheme::AppTheme(QObject* parent)
    : QObject(parent)
{}

// Needs a live QGuiApplication, because it reads the current application font.
void AppTheme::installFonts()
{
    // A static local is initialised once even when first calls overlap, so the lambda's work is
    // not repeated; its return value only gives the static something to hold.
    static const bool installed = [] {
        // The colour emoji font comes before the system's fallbacks, which would otherwise draw
        // emojis in black and white from the first font that has them.
        QFont::insertSubstitutions(kFontFamily,
                                   {QStringLiteral("Noto Sans"), QStringLiteral("Noto Sans CJK SC"),
                                    QStringLiteral("Noto Sans CJK JP"),
                                    QStringLiteral("Noto Color Emoji")});
        // The toolkit's controls and plain texts take the application font unless they set
        // their own; the Material style reads it once, when it is first imported.
        QFont font = QGuiApplication::font();
        // Only the family is replaced; the size and other attributes of the current application
        // font stay.
        font.setFamily(kFontFamily);
        QGuiApplication::setFont(font);
        return true;
    }();
    Q_UNUSED(installed);
}

AppTextStyle AppTheme::textStyle(int variant) const
{
    // The cast checks no range and leaves odd numbers to resolve: 9, one past Brand, gets the 16
    // pixel regular fallback.
    return AppTextStyles::resolve(static_cast<AppTextVariant::Variant>(variant));
}

AppButtonStyle AppTheme::buttonStyle(int variant) const
{
    // As with textStyle, the number is not checked here; forVariant supplies the fallback.
    return AppButtonStyles::forVariant(static_cast<AppButtonVariant::Variant>(variant));
}

// The primary and surfaceTint roles read this getter too, so a new brand colour changes them as
// well.
QColor AppTheme::brand()
{
    return QColor::fromRgba(AppColors::brand);
}

// Also serves onSecondaryContainer, onSurface, shadow, scrim and inverseSurface. The colour is
// opaque, so a translucent shadow or scrim needs its opacity applied where it is drawn.
QColor AppTheme::ink()
{
    return QColor::fromRgba(AppColors::ink);
}

// Doubles as the secondary and onSurfaceVariant roles.
QColor AppTheme::secondaryText()
{
    return QColor::fromRgba(AppColors::secondaryText);
}

QColor AppTheme::tertiaryText()
{
    return QColor::fromRgba(AppColors::tertiaryText);
}

QColor AppTheme::error()
{
    return QColor::fromRgba(AppColors::error);
}

QColor AppTheme::successMark()
{
    return QColor::fromRgba(AppColors::successMark);
}

QColor AppTheme::infoMark()
{
    return QColor::fromRgba(AppColors::infoMark);
}

QColor AppTheme::warningMark()
{
    return QColor::fromRgba(AppColors::warningMark);
}

// The outline role reads this as well, while outlineVariant has a darker colour of its own.
QColor AppTheme::border()
{
    return QColor::fromRgba(AppColors::border);
}

QColor AppTheme::pageBackground()
{
    return QColor::fromRgba(AppColors::pageBackground);
}

// Doubles as onInverseSurface, the light text on the ink-coloured inverse surface.
QColor AppTheme::surface()
{
    return QColor::fromRgba(AppColors::surface);
}

// Stands behind onPrimary, onSecondary, onTertiary and onError, so changing it recolours the
// content on all four grounds.
QColor AppTheme::white()
{
    return QColor::fromRgba(AppColors::white);
}

QColor AppTheme::groupAvatarGround()
{
    return QColor::fromRgba(AppColors::groupAvatarGround);
}

QColor AppTheme::messageHighlight()
{
    return QColor::fromRgba(AppColors::messageHighlight);
}

QColor AppTheme::translationBorder()
{
    return QColor::fromRgba(AppColors::translationBorder);
}

QColor AppTheme::mediaBackdrop()
{
    return QColor::fromRgba(AppColors::mediaBackdrop);
}

// The inversePrimary role shares this colour.
QColor AppTheme::primaryContainer()
{
    return QColor::fromRgba(AppColors::primaryContainer);
}

QColor AppTheme::onPrimaryContainer()
{
    return QColor::fromRgba(AppColors::onPrimaryContainer);
}

QColor AppTheme::secondaryContainer()
{
    return QColor::fromRgba(AppColors::secondaryContainer);
}

QColor AppTheme::tertiary()
{
    return QColor::fromRgba(AppColors::tertiary);
}

QColor AppTheme::errorContainer()
{
    return QColor::fromRgba(AppColors::errorContainer);
}

QColor AppTheme::onErrorContainer()
{
    return QColor::fromRgba(AppColors::onErrorContainer);
}

QColor AppTheme::outlineVariant()
{
    return QColor::fromRgba(AppColors::outlineVariant);
}

// Uses the same lookup as textStyle, so app bar titles and texts of the AppBar variant cannot
// drift apart.
AppTextStyle AppTheme::appBarTitle()
{
    return AppTextStyles::resolve(AppTextVariant::AppBar);
}

// This is 16, against the 24 that the primary and secondary styles carry; a view that wants the
// compact width has to use it in place of the style's own padding.
int AppTheme::buttonCompactPadding()
{
    return AppButtonStyles::kCompactHorizontalPadding;
}
