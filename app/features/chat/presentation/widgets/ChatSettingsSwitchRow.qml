import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import QtQuick.Controls.Material
import QtQuick.Layouts
import Varmesh.Theme
import Varmesh.Widgets

// A row of the translation settings sheet: an icon, a label and a switch, teal when on.
RowLayout {
    id: row

    property string iconSource: ""
    property string label: ""
    property bool checked: false

    signal toggled(bool value)

    spacing: 10

    IconImage {
        Layout.preferredWidth: 20
        Layout.preferredHeight: 20
        sourceSize: Qt.size(20, 20)
        source: row.iconSource
        color: AppTheme.brand
    }

    Text {
        Layout.fillWidth: true
        text: row.label
        color: AppTheme.ink
        font.pixelSize: 15
        wrapMode: Text.Wrap
    }

    AppSwitch {
        objectName: "settingSwitch"
        checked: row.checked
        Material.accent: AppTheme.brand
        onToggled: row.toggled(checked)
    }
}
