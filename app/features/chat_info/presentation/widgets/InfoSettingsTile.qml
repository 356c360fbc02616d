import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Varmesh.Theme
import Varmesh.Widgets

// A row with a title and a switch. The switch shows `switchOn`, is disabled while `busy` and asks
// for the other value through `switchRequested`; the state decides what it shows.
ItemDelegate {
    id: tile

    property string title: ""
    property bool switchOn: false
    property bool busy: false
    property bool divider: false
    property bool showsSwitch: true
    signal switchRequested(bool value)

    implicitHeight: 56
    padding: 0
    leftPadding: 16
    rightPadding: 8
    enabled: !busy
    onClicked: if (tile.showsSwitch) tile.switchRequested(!tile.switchOn)

    background: Rectangle {
        color: AppTheme.surface

        ListDivider {
            anchors.bottom: parent.bottom
            visible: tile.divider
            inset: 16
        }
    }

    contentItem: RowLayout {
        spacing: 8

        AppText {
            Layout.fillWidth: true
            text: tile.title
            variant: AppTextVariant.BodyLarge
            maxLines: 1
            overflow: Text.ElideRight
            wrapMode: Text.NoWrap
        }

        AppSwitch {
            objectName: "tileSwitch"
            visible: tile.showsSwitch
            checked: tile.switchOn
            enabled: !tile.busy
            onToggled: {
                const wanted = checked
                checked = Qt.binding(() => tile.switchOn)
                tile.switchRequested(wanted)
            }
        }
    }
}
