import QtQuick
import Varmesh.Theme
import Varmesh.Widgets

// A rail entry of the collapsed rail, 52 high: the icon with the badge at its top-right corner,
// and the small label under it. The highlight and the label take nearly the rail's whole width:
// the longest label of the three languages ("Сообщения") needs it.
Item {
    id: root

    required property string label
    required property url icon
    required property string badge
    required property bool highlighted

    signal tapped

    implicitHeight: 52

    Rectangle {
        anchors.fill: parent
        anchors.leftMargin: 4
        anchors.rightMargin: 4
        radius: 8
        color: root.highlighted ? Qt.rgba(AppTheme.primary.r, AppTheme.primary.g, AppTheme.primary.b, 0.12) : "transparent"
    }

    Image {
        id: icon
        anchors.horizontalCenter: parent.horizontalCenter
        y: 9
        width: 19
        height: 19
        source: root.icon
        sourceSize: Qt.size(38, 38)
        fillMode: Image.PreserveAspectFit
    }

    NavBadge {
        x: icon.x + icon.width - width / 2
        y: icon.y - height / 2
        text: root.badge
    }

    AppText {
        objectName: "navLabel"
        anchors.top: icon.bottom
        anchors.topMargin: 4
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 2
        anchors.rightMargin: 2
        text: root.label
        textAlign: Text.AlignHCenter
        maxLines: 1
        overflow: Text.ElideRight
        wrapMode: Text.NoWrap
        textStyle: ({
                pixelSize: 10,
                weight: root.highlighted ? Font.DemiBold : Font.Medium,
                color: root.highlighted ? AppTheme.primary : AppTheme.ink
            })
    }

    TapHandler {
        onTapped: root.tapped()
    }
}
