import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Varmesh.Profile
import Varmesh.Theme
import Varmesh.Widgets

// One settings row: icon, title, then the trailing element or a chevron; the whole row takes
// the tap when it has an action. A divider indented under the title may follow.
ColumnLayout {
    id: tile

    property string icon: ""
    property string title: ""
    property Component trailing: null
    property var tapAction: null
    property bool divider: false
    property bool destructive: false
    property bool chevron: true
    property int titleVariant: AppTextVariant.Label

    signal tapped()

    Layout.fillWidth: true
    spacing: 0

    // The row's content lies over the tap area rather than in it: a row without an action
    // disables its tap area, and a trailing control (a switch) must stay usable there.
    Item {
        Layout.fillWidth: true
        implicitHeight: 52

        AppItemDelegate {
            objectName: "tileRow"
            anchors.fill: parent
            enabled: tile.tapAction !== null
            padding: 0
            onClicked: {
                tile.tapped()
                tile.tapAction()
            }
        }

        RowLayout {
            anchors.fill: parent
            spacing: 12

            ProfileIcon {
                Layout.leftMargin: 12
                iconName: tile.icon
                color: tile.destructive ? AppTheme.error : AppTheme.secondaryText
            }

            AppText {
                Layout.fillWidth: true
                text: tile.title
                variant: tile.titleVariant
                textColor: tile.destructive ? AppTheme.error : AppTheme.ink
                elide: Text.ElideRight
            }

            Loader {
                Layout.rightMargin: 12
                sourceComponent: tile.trailing !== null ? tile.trailing
                                 : tile.chevron ? chevronComponent : null
            }
        }
    }

    Rectangle {
        visible: tile.divider
        Layout.fillWidth: true
        Layout.leftMargin: 44
        implicitHeight: 1
        color: AppTheme.border
    }

    Component {
        id: chevronComponent

        ProfileSettingsChevron {}
    }
}
