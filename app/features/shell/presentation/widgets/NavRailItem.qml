import QtQuick
import QtQuick.Layouts
import Varmesh.Theme
import Varmesh.Widgets

// A rail entry of the expanded rail: icon, label and badge on one line, 40 high.
Item {
    id: root

    required property string label
    required property url icon
    required property string badge
    required property bool highlighted

    signal tapped

    implicitHeight: 40

    Rectangle {
        anchors.fill: parent
        anchors.leftMargin: 8
        anchors.rightMargin: 8
        radius: 8
        color: root.highlighted ? Qt.rgba(AppTheme.primary.r, AppTheme.primary.g, AppTheme.primary.b, 0.12) : "transparent"

        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 12
            anchors.rightMargin: 12
            spacing: 12

            Image {
                Layout.preferredWidth: 20
                Layout.preferredHeight: 20
                source: root.icon
                sourceSize: Qt.size(40, 40)
                fillMode: Image.PreserveAspectFit
            }

            AppText {
                objectName: "navLabel"
                Layout.fillWidth: true
                text: root.label
                maxLines: 1
                overflow: Text.ElideRight
                wrapMode: Text.NoWrap
                textStyle: ({
                        pixelSize: 14,
                        weight: root.highlighted ? Font.DemiBold : Font.Medium,
                        color: root.highlighted ? AppTheme.primary : AppTheme.ink
                    })
            }

            NavBadge {
                text: root.badge
            }
        }
    }

    TapHandler {
        onTapped: root.tapped()
    }
}
