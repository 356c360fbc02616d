import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Varmesh.Theme
import Varmesh.Widgets

// One settings row: icon, title, then the trailing element (or a chevron), and an indented
// divider below when asked for. Without a tap action the row is inert.
ColumnLayout {
    id: root

    property url iconSource
    property string title: ""
    property Component trailing: null
    property var tapAction: null
    property bool divider: false
    property bool destructive: false
    property bool chevron: false

    Layout.fillWidth: true
    spacing: 0

    ItemDelegate {
        Layout.fillWidth: true
        implicitHeight: 52
        leftPadding: 16
        rightPadding: 12
        hoverEnabled: root.tapAction !== null && enabled
        enabled: root.enabled
        onClicked: {
            if (root.tapAction)
                root.tapAction()
        }

        contentItem: RowLayout {
            spacing: 8

            Image {
                Layout.preferredWidth: 20
                Layout.preferredHeight: 20
                sourceSize: Qt.size(20, 20)
                source: root.iconSource
                opacity: 0.6
            }

            AppText {
                Layout.fillWidth: true
                Layout.leftMargin: 8
                text: root.title
                variant: AppTextVariant.Label
                textColor: root.destructive ? AppTheme.error : AppTheme.ink
                elide: Text.ElideRight
            }

            Loader {
                sourceComponent: root.trailing ? root.trailing : (root.chevron ? chevronMark : null)
            }
        }
    }

    Component {
        id: chevronMark

        Image {
            width: 18
            height: 18
            sourceSize: Qt.size(18, 18)
            source: "qrc:/assets/icons/profile/chevron_right.svg"
            opacity: 0.4
        }
    }

    Rectangle {
        Layout.fillWidth: true
        Layout.leftMargin: 44
        implicitHeight: 1
        visible: root.divider
        color: AppTheme.border
    }
}
