import QtQuick
import QtQuick.Controls.Material
import Varmesh.Widgets

// The framed input of every sign-in field: corners 10, a 1.0 border in #E0E0E6 when idle, 1.5
// teal when focused, 1.0 red with an error and 1.5 red focused with an error; hint in the hint
// style, typed text in ink at 14, inner spacing 16 × 12 unless `contentPadding` says otherwise.
TextField {
    id: root

    property bool hasError: false
    property var contentPadding: null
    // A control at the right end inside the frame (the password's eye), trailingSize square.
    property Component trailing: null
    readonly property int trailingSize: 32

    leftPadding: contentPadding ? contentPadding.left : 16
    rightPadding: (contentPadding ? contentPadding.right : 16) + (trailing ? trailingSize + 4 : 0)
    topPadding: contentPadding ? contentPadding.top : 12
    bottomPadding: contentPadding ? contentPadding.bottom : 12
    font.pixelSize: FormStyles.fieldInput.pixelSize
    color: FormStyles.ink
    placeholderTextColor: FormStyles.grey
    selectByMouse: true
    Material.accent: FormStyles.teal

    background: Rectangle {
        radius: 10
        color: "white"
        border.width: root.activeFocus ? 1.5 : 1.0
        border.color: root.hasError ? FormStyles.red
                                    : (root.activeFocus ? FormStyles.teal : FormStyles.fieldBorder)
    }

    Loader {
        id: trailingLoader

        anchors.right: parent.right
        anchors.rightMargin: 6
        anchors.verticalCenter: parent.verticalCenter
        width: root.trailingSize
        height: root.trailingSize
        sourceComponent: root.trailing
    }
}
