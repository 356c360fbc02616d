import QtQuick
import Varmesh.Theme

// A small square tinted with a file's type colour, holding a document outline in that colour.
Rectangle {
    id: mark

    property color typeColor: AppTheme.secondaryText
    property int size: 40

    width: size
    height: size
    radius: 8
    color: Qt.rgba(typeColor.r, typeColor.g, typeColor.b, 0.12)

    ChatHistoryIcon {
        anchors.centerIn: parent
        size: Math.round(mark.size * 0.6)
        iconName: "document"
        color: mark.typeColor
    }
}
