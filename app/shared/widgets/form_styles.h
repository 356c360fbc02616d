/*
 * Gives QML and C++ one shared palette and a set of text styles for forms. The styles take their
 * colours from the palette functions, so changing one colour there changes the styles built on it.
 * The getters are static and keep no state, so C++ code can call them without an instance, while
 * QML reads them through the singleton's properties. Those properties are CONSTANT: bindings do
 * not follow later changes, so a getter must keep returning the same value while the program runs.
 */
#pragma once

#include "core/theme/app_text_style.h"

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

// The text styles and colours of the forms (sign-in, registration, passwords, the profile's
// edits), in logical pixels: ink #18181C, slate #5C6370, grey #8B929E, teal #0D9488, red #D03050.
class FormStyles : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(AppTextStyle pageTitle READ pageTitle CONSTANT)
    Q_PROPERTY(AppTextStyle appBarTitle READ appBarTitle CONSTANT)
    Q_PROPERTY(AppTextStyle segmentSelected READ segmentSelected CONSTANT)
    Q_PROPERTY(AppTextStyle segmentUnselected READ segmentUnselected CONSTANT)
    Q_PROPERTY(AppTextStyle footerHint READ segmentUnselected CONSTANT)
    Q_PROPERTY(AppTextStyle fieldLabel READ fieldLabel CONSTANT)
    Q_PROPERTY(AppTextStyle fieldInput READ fieldInput CONSTANT)
    Q_PROPERTY(AppTextStyle fieldHint READ fieldHint CONSTANT)
    Q_PROPERTY(AppTextStyle fieldCaption READ fieldCaption CONSTANT)
    Q_PROPERTY(AppTextStyle link READ link CONSTANT)
    Q_PROPERTY(AppTextStyle linkDisabled READ linkDisabled CONSTANT)
    Q_PROPERTY(AppTextStyle error READ error CONSTANT)
    Q_PROPERTY(AppTextStyle agreement READ agreement CONSTANT)
    Q_PROPERTY(QColor ink READ ink CONSTANT)
    Q_PROPERTY(QColor slate READ slate CONSTANT)
    Q_PROPERTY(QColor grey READ grey CONSTANT)
    Q_PROPERTY(QColor teal READ teal CONSTANT)
    Q_PROPERTY(QColor red READ red CONSTANT)
    // The idle border of a field.
    Q_PROPERTY(QColor fieldBorder READ fieldBorder CONSTANT)

public:
    explicit FormStyles(QObject* parent = nullptr);

    static QColor ink() { return QColor(0x18, 0x18, 0x1C); }
    static QColor slate() { return QColor(0x5C, 0x63, 0x70); }
    static QColor grey() { return QColor(0x8B, 0x92, 0x9E); }
    static QColor teal() { return QColor(0x0D, 0x94, 0x88); }
    static QColor red() { return QColor(0xD0, 0x30, 0x50); }
    // Used for the border alone; none of the text styles below takes this colour.
    static QColor fieldBorder() { return QColor(0xE0, 0xE0, 0xE6); }

    static AppTextStyle pageTitle() { return {20, 700, ink()}; }
    static AppTextStyle appBarTitle() { return {16, 600, ink()}; }
    static AppTextStyle segmentSelected() { return {13, 600, ink()}; }
    // Also read by the footerHint property, so a change here alters both.
    static AppTextStyle segmentUnselected() { return {13, 400, grey()}; }
    static AppTextStyle fieldLabel() { return {13, 500, slate()}; }
    static AppTextStyle fieldInput() { return {14, 400, ink()}; }
    // Shares its numbers with fieldInput and differs in colour alone; change the two together to
    // keep hint and typed text alike.
    static AppTextStyle fieldHint() { return {14, 400, grey()}; }
    static AppTextStyle fieldCaption() { return {12, 400, grey()}; }
    static AppTextStyle link() { return {13, 500, teal()}; }
    // Differs from link in colour alone, so its numbers should follow any change made there.
    static AppTextStyle linkDisabled() { return {13, 500, grey()}; }
    static AppTextStyle error() { return {12, 400, red()}; }
    static AppTextStyle agreement() { return {12, 400, slate()}; }
};
