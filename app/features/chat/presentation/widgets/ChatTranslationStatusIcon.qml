import QtQuick
import QtQuick.Controls.impl
import Varmesh.Theme
import Varmesh.Widgets

// The state of a message's translation as a small icon: a spinner while it runs, the translate
// icon when it is ready (on a light circle once expanded), the error mark after a failure, and
// the grey translate icon when it can be asked for. With `tappable`, the icon and 4 around it
// answer taps.
Item {
    id: icon

    // "loading", "ready", "expanded", "error" or "manual"; nothing shows for "".
    property string iconState: ""
    property bool tappable: false

    signal tapped()

    visible: iconState.length > 0
    implicitWidth: 16
    implicitHeight: 16

    // A spinner is a control with an animation of its own: made only while one runs.
    Loader {
        anchors.centerIn: parent
        active: icon.iconState === "loading"
        sourceComponent: AppSpinner {
            objectName: "translationSpinner"
            size: 14
        }
    }

    Rectangle {
        anchors.fill: parent
        visible: icon.iconState === "expanded"
        radius: width / 2
        color: AppTheme.primaryContainer
    }

    IconImage {
        objectName: "translationStateIcon"
        anchors.centerIn: parent
        visible: icon.iconState !== "loading" && icon.iconState.length > 0
        readonly property int side: icon.iconState === "expanded" ? 12 : 16
        width: side
        height: side
        sourceSize: Qt.size(side, side)
        source: icon.iconState === "error" ? "qrc:/assets/icons/chat/error_outline.svg"
                                           : "qrc:/assets/icons/chat/translate.svg"
        color: icon.iconState === "error" ? AppTheme.error
             : icon.iconState === "manual" ? AppTheme.tertiaryText : AppTheme.brand
    }

    Item {
        anchors.fill: parent
        anchors.margins: -4
        enabled: icon.tappable

        TapHandler {
            cursorShape: Qt.PointingHandCursor
            onTapped: icon.tapped()
        }
    }
}
