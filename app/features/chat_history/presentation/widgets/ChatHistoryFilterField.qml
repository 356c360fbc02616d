import QtQuick
import QtQuick.Controls.Material
import Varmesh.Theme

// The filter of a history list: a search icon and a field on a light ground. Every edit is
// reported at once.
Rectangle {
    id: filter

    property alias placeholder: field.placeholderText
    property alias text: field.text
    property alias field: field

    signal edited(string text)

    implicitHeight: 36
    radius: 8
    color: AppTheme.secondaryContainer

    ChatHistoryIcon {
        id: icon
        anchors.left: parent.left
        anchors.leftMargin: 10
        anchors.verticalCenter: parent.verticalCenter
        size: 18
        iconName: "search"
    }

    TextField {
        id: field
        objectName: "filterField"
        anchors.left: icon.right
        anchors.leftMargin: 4
        anchors.right: parent.right
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        height: parent.height
        topPadding: 0
        bottomPadding: 0
        leftPadding: 4
        rightPadding: 4
        verticalAlignment: TextInput.AlignVCenter
        background: null
        font.pixelSize: 14
        onTextEdited: filter.edited(text)
    }
}
