import QtQuick
import QtQuick.Controls.impl
import Varmesh.Theme

// A file's tile: 40 by 40 with corners of 8, filled with the colour of the file's kind at 12 %,
// with a file mark in the full colour.
Rectangle {
    id: tile

    property color tint: AppTheme.secondaryText

    implicitWidth: 40
    implicitHeight: 40
    radius: 8
    color: Qt.rgba(tint.r, tint.g, tint.b, 0.12)

    IconImage {
        anchors.centerIn: parent
        width: 22
        height: 22
        sourceSize: Qt.size(22, 22)
        source: "qrc:/assets/icons/chat/file.svg"
        color: tile.tint
    }
}
