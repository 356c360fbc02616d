import QtQuick
import Varmesh.Theme

// The card under a menu or a drop-down list: a rounded box over a soft shadow. Material's own card
// is a layer with a shader shadow, which Qt Quick's software renderer leaves out, card and all.
Rectangle {
    implicitWidth: 200
    implicitHeight: 48
    radius: 8
    color: AppTheme.surface

    SoftShadow {
        z: -1
        anchors.fill: parent
        radius: parent.radius
        blur: 14
        offsetY: 4
        color: Qt.rgba(AppTheme.ink.r, AppTheme.ink.g, AppTheme.ink.b, 0.18)
    }
}
