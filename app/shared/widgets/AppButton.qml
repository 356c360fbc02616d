import QtQuick
import QtQuick.Controls.impl
import QtQuick.Controls.Material
import QtQuick.Templates as T
import Varmesh.L10n
import Varmesh.Theme

// The common button in five kinds (AppButtonVariant): primary (filled), secondary (outlined),
// text and inline (flat), icon (a bare icon from `icon.source`). Its content is `child` (any
// view), else `label`, else `labelBuilder` (a function of the current language's texts). Without
// `pressAction` the button is disabled. While `loading`, every kind but icon is disabled and
// shows a spinner instead of its content. `expand` makes a primary or secondary button as wide
// as the space it is given.
T.Button {
    id: control

    property int variant: AppButtonVariant.Primary
    property Component child: null
    property string label: ""
    property var labelBuilder: null
    property var pressAction: null
    property bool loading: false
    property bool expand: false

    readonly property bool isIcon: variant === AppButtonVariant.Icon
    readonly property bool isBlock: variant === AppButtonVariant.Primary
                                    || variant === AppButtonVariant.Secondary
    readonly property bool showsSpinner: loading && !isIcon
    readonly property var buttonStyle: AppTheme.buttonStyle(variant)
    readonly property bool expanded: expand && isBlock
    readonly property color foregroundColor: {
        if (!enabled)
            return Qt.rgba(AppTheme.ink.r, AppTheme.ink.g, AppTheme.ink.b, 0.38)
        if (variant === AppButtonVariant.Primary)
            return AppTheme.white
        if (isIcon)
            return AppTheme.secondaryText
        return AppTheme.brand
    }
    readonly property color stateLayerColor: variant === AppButtonVariant.Primary ? AppTheme.white
                                                                                 : AppTheme.brand

    enabled: pressAction !== null && pressAction !== undefined && (isIcon || !loading)
    onClicked: {
        if (pressAction)
            pressAction()
    }

    focusPolicy: Qt.TabFocus
    hoverEnabled: true
    font.family: AppTheme.fontFamily
    font.pixelSize: buttonStyle.labelPixelSize
    font.weight: buttonStyle.labelWeight

    leftPadding: isIcon ? 8 : (isBlock && !expanded ? AppTheme.buttonCompactPadding
                                                    : buttonStyle.horizontalPadding)
    rightPadding: leftPadding
    topPadding: isIcon ? 8 : buttonStyle.verticalPadding
    bottomPadding: topPadding
    icon.width: 24
    icon.height: 24
    icon.color: foregroundColor

    implicitWidth: Math.max(isIcon ? 40 : 0, implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(isIcon ? 40 : buttonStyle.minimumHeight,
                             implicitContentHeight + topPadding + bottomPadding)
    width: expanded && parent ? parent.width : implicitWidth

    contentItem: Item {
        Material.foreground: control.foregroundColor
        implicitWidth: control.showsSpinner ? spinner.implicitWidth
                     : control.isIcon ? iconImage.implicitWidth
                     : content.item ? content.item.implicitWidth : 0
        implicitHeight: control.showsSpinner ? spinner.implicitHeight
                      : control.isIcon ? iconImage.implicitHeight
                      : content.item ? content.item.implicitHeight : 0

        AppSpinner {
            id: spinner
            objectName: "buttonSpinner"
            anchors.centerIn: parent
            visible: control.showsSpinner
            size: control.isBlock ? 20 : 16
            strokeWidth: 2
            color: control.variant === AppButtonVariant.Primary ? AppTheme.white : AppTheme.brand
        }

        IconImage {
            id: iconImage
            anchors.centerIn: parent
            visible: control.isIcon
            source: control.icon.source
            sourceSize.width: control.icon.width
            sourceSize.height: control.icon.height
            color: control.icon.color
        }

        Loader {
            id: content
            anchors.centerIn: parent
            visible: !control.showsSpinner && !control.isIcon
            active: !control.isIcon
            sourceComponent: control.child ? control.child : labelComponent
        }

        Component {
            id: labelComponent
            AppText {
                objectName: "buttonLabel"
                // A wrapped text would measure itself by a width set from outside; it keeps its
                // natural width and is cut only by the room the button has.
                width: Math.min(implicitWidth, control.availableWidth)
                inheritStyle: true
                variant: AppTextVariant.Body
                text: control.labelBuilder ? control.labelBuilder(AppTexts.texts) : control.label
                maxLines: 1
                overflow: Text.ElideRight
                horizontalAlignment: Text.AlignHCenter
            }
        }
    }

    background: Rectangle {
        implicitHeight: control.buttonStyle.minimumHeight
        radius: control.buttonStyle.radius < 0 || control.isIcon ? height / 2
                                                                : control.buttonStyle.radius
        color: {
            if (control.variant !== AppButtonVariant.Primary)
                return "transparent"
            return control.enabled ? AppTheme.brand
                                   : Qt.rgba(AppTheme.ink.r, AppTheme.ink.g, AppTheme.ink.b, 0.12)
        }
        border.width: control.variant === AppButtonVariant.Secondary ? 1 : 0
        border.color: control.enabled ? AppTheme.border
                                      : Qt.rgba(AppTheme.ink.r, AppTheme.ink.g, AppTheme.ink.b, 0.12)

        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: control.stateLayerColor
            opacity: !control.enabled ? 0 : control.down ? 0.10 : control.hovered ? 0.08
                   : control.visualFocus ? 0.10 : 0
        }
    }
}
