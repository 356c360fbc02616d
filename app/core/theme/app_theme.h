#pragma once

#include "core/theme/app_button_style.h"
#include "core/theme/app_text_style.h"

#include <QColor>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The one light theme (there is no dark theme): the colours, the Material colour scheme, the
// font, the app bar and text field settings and the text and button styles, for every view.
class AppTheme final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    Q_PROPERTY(QColor brand READ brand CONSTANT)
    Q_PROPERTY(QColor ink READ ink CONSTANT)
    Q_PROPERTY(QColor secondaryText READ secondaryText CONSTANT)
    Q_PROPERTY(QColor tertiaryText READ tertiaryText CONSTANT)
    Q_PROPERTY(QColor error READ error CONSTANT)
    Q_PROPERTY(QColor successMark READ successMark CONSTANT)
    Q_PROPERTY(QColor infoMark READ infoMark CONSTANT)
    Q_PROPERTY(QColor warningMark READ warningMark CONSTANT)
    Q_PROPERTY(QColor border READ border CONSTANT)
    Q_PROPERTY(QColor pageBackground READ pageBackground CONSTANT)
    Q_PROPERTY(QColor surface READ surface CONSTANT)
    Q_PROPERTY(QColor white READ white CONSTANT)
    Q_PROPERTY(QColor groupAvatarGround READ groupAvatarGround CONSTANT)
    Q_PROPERTY(QColor messageHighlight READ messageHighlight CONSTANT)
    Q_PROPERTY(QColor translationBorder READ translationBorder CONSTANT)
    Q_PROPERTY(QColor mediaBackdrop READ mediaBackdrop CONSTANT)

    // Colour scheme roles.
    Q_PROPERTY(QColor primary READ brand CONSTANT)
    Q_PROPERTY(QColor onPrimary READ white CONSTANT)
    Q_PROPERTY(QColor primaryContainer READ primaryContainer CONSTANT)
    Q_PROPERTY(QColor onPrimaryContainer READ onPrimaryContainer CONSTANT)
    Q_PROPERTY(QColor secondary READ secondaryText CONSTANT)
    Q_PROPERTY(QColor onSecondary READ white CONSTANT)
    Q_PROPERTY(QColor secondaryContainer READ secondaryContainer CONSTANT)
    Q_PROPERTY(QColor onSecondaryContainer READ ink CONSTANT)
    Q_PROPERTY(QColor tertiary READ tertiary CONSTANT)
    Q_PROPERTY(QColor onTertiary READ white CONSTANT)
    Q_PROPERTY(QColor onError READ white CONSTANT)
    Q_PROPERTY(QColor errorContainer READ errorContainer CONSTANT)
    Q_PROPERTY(QColor onErrorContainer READ onErrorContainer CONSTANT)
    Q_PROPERTY(QColor onSurface READ ink CONSTANT)
    Q_PROPERTY(QColor onSurfaceVariant READ secondaryText CONSTANT)
    Q_PROPERTY(QColor outline READ border CONSTANT)
    Q_PROPERTY(QColor outlineVariant READ outlineVariant CONSTANT)
    Q_PROPERTY(QColor shadow READ ink CONSTANT)
    Q_PROPERTY(QColor scrim READ ink CONSTANT)
    Q_PROPERTY(QColor inverseSurface READ ink CONSTANT)
    Q_PROPERTY(QColor onInverseSurface READ surface CONSTANT)
    Q_PROPERTY(QColor inversePrimary READ primaryContainer CONSTANT)
    Q_PROPERTY(QColor surfaceTint READ brand CONSTANT)

    Q_PROPERTY(QString fontFamily READ fontFamily CONSTANT)

    // App bars: page background, no elevation or tint, centred 18 semibold ink title.
    Q_PROPERTY(AppTextStyle appBarTitle READ appBarTitle CONSTANT)

    // Text fields: filled, padded 16 × 14, corners 12, borders 1 (focused 1.5 in the brand
    // colour, errors 1 in the error colour).
    Q_PROPERTY(int fieldHorizontalPadding READ fieldHorizontalPadding CONSTANT)
    Q_PROPERTY(int fieldVerticalPadding READ fieldVerticalPadding CONSTANT)
    Q_PROPERTY(int fieldRadius READ fieldRadius CONSTANT)
    Q_PROPERTY(qreal fieldBorderWidth READ fieldBorderWidth CONSTANT)
    Q_PROPERTY(qreal fieldFocusedBorderWidth READ fieldFocusedBorderWidth CONSTANT)

    // The horizontal padding of a primary or secondary button that sizes to its content.
    Q_PROPERTY(int buttonCompactPadding READ buttonCompactPadding CONSTANT)

    // Theme changes are animated over this time, linearly.
    Q_PROPERTY(int themeAnimationMs READ themeAnimationMs CONSTANT)

public:
    // The family every text asks for; it resolves to the Noto fonts, CJK included.
    static inline const QString kFontFamily = QStringLiteral("myfont");

    explicit AppTheme(QObject* parent = nullptr);

    // Makes kFontFamily resolve to installed fonts and the application's default font, so that
    // every text, the toolkit's controls included, is set in it. Runs once, before the first
    // view is built and before the controls' style is first imported (AppEngine does it).
    static void installFonts();

    Q_INVOKABLE AppTextStyle textStyle(int variant) const;
    Q_INVOKABLE AppButtonStyle buttonStyle(int variant) const;

    static QColor brand();
    static QColor ink();
    static QColor secondaryText();
    static QColor tertiaryText();
    static QColor error();
    static QColor successMark();
    static QColor infoMark();
    static QColor warningMark();
    static QColor border();
    static QColor pageBackground();
    static QColor surface();
    static QColor white();
    static QColor groupAvatarGround();
    static QColor messageHighlight();
    static QColor translationBorder();
    static QColor mediaBackdrop();
    static QColor primaryContainer();
    static QColor onPrimaryContainer();
    static QColor secondaryContainer();
    static QColor tertiary();
    static QColor errorContainer();
    static QColor onErrorContainer();
    static QColor outlineVariant();
    static QString fontFamily() { return kFontFamily; }
    static AppTextStyle appBarTitle();
    static int fieldHorizontalPadding() { return 16; }
    static int fieldVerticalPadding() { return 14; }
    static int fieldRadius() { return 12; }
    static qreal fieldBorderWidth() { return 1.0; }
    static qreal fieldFocusedBorderWidth() { return 1.5; }
    static int themeAnimationMs() { return 200; }
    static int buttonCompactPadding();
};
