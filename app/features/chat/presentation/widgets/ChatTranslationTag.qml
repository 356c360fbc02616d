import QtQuick
import Varmesh.Theme

// The small tag before a translation: "TR" or a language code, bold, teal on light teal.
Rectangle {
    id: tag

    property string text: ""

    implicitWidth: label.implicitWidth + 8
    implicitHeight: label.implicitHeight + 2
    radius: 4
    color: AppTheme.primaryContainer

    Text {
        id: label
        anchors.centerIn: parent
        text: tag.text
        color: AppTheme.brand
        font.pixelSize: 10
        font.bold: true
    }
}
