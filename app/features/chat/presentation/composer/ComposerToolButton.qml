import QtQuick
import QtQuick.Controls.Material
import QtQuick.Controls.impl
import Varmesh.Theme

// One tool of the composer's toolbar: a 32 × 32 hit area with a 20-pixel icon, a light hover
// highlight and its label as the tooltip. `highlighted` gives it a light grey ground while its
// panel is open, and hides the tooltip, which would lie over the panel; without a `tapped`
// handler connected it is drawn and does nothing.
AbstractButton {
    id: tool

    property url iconSource: ""
    property string label: ""
    property bool highlighted: false

    implicitWidth: 32
    implicitHeight: 32
    hoverEnabled: true
    focusPolicy: Qt.NoFocus
    Accessible.name: label
    ToolTip.visible: hovered && label.length > 0 && !highlighted
    ToolTip.text: label
    ToolTip.delay: 500

    background: Rectangle {
        radius: 6
        color: tool.highlighted ? AppTheme.secondaryContainer
                                : tool.hovered ? Qt.rgba(AppTheme.ink.r, AppTheme.ink.g,
                                                         AppTheme.ink.b, 0.05)
                                               : "transparent"
    }

    contentItem: Item {
        IconImage {
            anchors.centerIn: parent
            width: 20
            height: 20
            sourceSize: Qt.size(20, 20)
            source: tool.iconSource
            color: AppTheme.secondaryText
        }
    }
}
