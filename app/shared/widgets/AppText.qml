import QtQuick
import QtQuick.Controls.Material
import QtQuick.Templates as T
import Varmesh.L10n
import Varmesh.Theme

// The common text. Its content is one of `text`, `span` (rich text) or `builder` (a function of
// the current language's texts, so the text follows the interface language). The look is the
// variant's style, `textColor` over its colour, then the fields that `textStyle` sets
// (pixelSize, weight, color, family, italic, underline). With `inheritStyle` the variant is ignored: the
// text takes `textStyle` as it is, or, without one, the font of the control around it (a
// button's label style) and the foreground colour it sets (Material.foreground).
Label {
    id: root

    property int variant: AppTextVariant.Body
    property string span: ""
    property var builder: null
    property var textStyle: null
    property color textColor: "transparent"
    property bool inheritStyle: false
    property alias maxLines: root.maximumLineCount
    property alias overflow: root.elide
    property alias textAlign: root.horizontalAlignment

    readonly property bool hasTextColor: textColor.a > 0
    readonly property var variantStyle: AppTheme.textStyle(variant)
    readonly property bool takesSurroundingStyle: inheritStyle && !textStyle

    function styleField(name, fallback) {
        return textStyle && textStyle[name] !== undefined ? textStyle[name] : fallback
    }

    // The font of the nearest control around this text, such as the button it labels.
    function surroundingFont() {
        for (let item = root.parent; item; item = item.parent) {
            if (item instanceof T.Control) {
                return item.font
            }
        }
        return Qt.font({ family: AppTheme.fontFamily, pixelSize: 14 })
    }

    function resolvedFont() {
        const base = inheritStyle ? {
            pixelSize: styleField("pixelSize", 14),
            weight: styleField("weight", Font.Normal)
        } : {
            pixelSize: styleField("pixelSize", variantStyle.pixelSize),
            weight: styleField("weight", variantStyle.weight > 0 ? variantStyle.weight : Font.Normal)
        }
        return Qt.font({
            family: styleField("family", AppTheme.fontFamily),
            pixelSize: base.pixelSize,
            weight: base.weight,
            italic: styleField("italic", false),
            underline: styleField("underline", false)
        })
    }

    function resolvedColor() {
        if (inheritStyle) {
            const own = textStyle ? styleField("color", Material.foreground) : Material.foreground
            return hasTextColor ? textColor : own
        }
        return styleField("color", hasTextColor ? textColor : variantStyle.color)
    }

    text: span.length > 0 ? span : (builder ? builder(AppTexts.texts) : "")
    textFormat: span.length > 0 ? Text.StyledText : Text.PlainText
    wrapMode: Text.Wrap
    font: takesSurroundingStyle ? surroundingFont() : resolvedFont()
    color: resolvedColor()
}
