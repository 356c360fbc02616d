import QtQuick
import QtQuick.Layouts
import Varmesh.ChatActions
import Varmesh.L10n
import Varmesh.Theme
import Varmesh.Widgets

// The bar of multi-select in place of the composer: "One by one", "Merge & forward" and
// "Favorite", each an icon over its label, grey and inactive while nothing is selected or an
// action runs.
Rectangle {
    id: bar

    required property ChatMultiSelectState selection
    readonly property bool active: selection.selectedCount > 0 && !selection.busy

    implicitHeight: actionRow.implicitHeight + 16
    color: AppTheme.pageBackground

    Rectangle {
        anchors.top: parent.top
        width: parent.width
        height: 1
        color: AppTheme.border
    }

    RowLayout {
        id: actionRow
        anchors.fill: parent
        anchors.leftMargin: 24
        anchors.rightMargin: 24
        anchors.topMargin: 8
        anchors.bottomMargin: 8
        spacing: 0

        Repeater {
            model: [
                { name: "forwardOneByOne", icon: "shortcut", label: "chatSelectOneByOne",
                  run: () => bar.selection.forwardSelected(false) },
                { name: "forwardMerged", icon: "merge", label: "chatSelectMerge",
                  run: () => bar.selection.forwardSelected(true) },
                { name: "favoriteSelected", icon: "bookmark", label: "chatActionFavorite",
                  run: () => bar.selection.favoriteSelected() }
            ]

            delegate: Item {
                required property var modelData

                objectName: modelData.name
                Layout.fillWidth: true
                implicitHeight: actionColumn.implicitHeight
                enabled: bar.active

                Column {
                    id: actionColumn
                    anchors.centerIn: parent
                    spacing: 4

                    ChatActionIcon {
                        anchors.horizontalCenter: parent.horizontalCenter
                        iconName: modelData.icon
                        size: 24
                        color: bar.active ? AppTheme.ink : AppTheme.tertiaryText
                    }

                    Text {
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: AppTexts.texts.text(modelData.label)
                        color: bar.active ? AppTheme.ink : AppTheme.tertiaryText
                        font.pixelSize: 11
                    }
                }

                MouseArea {
                    anchors.fill: parent
                    cursorShape: bar.active ? Qt.PointingHandCursor : Qt.ArrowCursor
                    onClicked: modelData.run()
                }
            }
        }
    }
}
