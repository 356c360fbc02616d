import QtQuick
import QtQuick.Layouts
import Varmesh.Favorites
import Varmesh.L10n
import Varmesh.Theme
import Varmesh.Widgets

// The bottom bar of multi-select: "Forward" (only while the program can forward favourites)
// and "Delete", each an icon over its label, grey and inactive while nothing is selected.
Rectangle {
    id: bar

    property bool active: false
    property bool canForward: false

    signal forwardRequested()
    signal deleteRequested()

    implicitHeight: 64
    color: AppTheme.surface

    Rectangle {
        anchors.top: parent.top
        width: parent.width
        height: 1
        color: AppTheme.border
    }

    RowLayout {
        anchors.fill: parent
        spacing: 0

        Repeater {
            model: [
                { name: "forwardAction", icon: "forward", label: "favoritesForward",
                  shown: bar.canForward, run: () => bar.forwardRequested() },
                { name: "deleteAction", icon: "delete", label: "favoritesDelete",
                  shown: true, run: () => bar.deleteRequested() }
            ]

            delegate: Item {
                required property var modelData

                objectName: modelData.name
                visible: modelData.shown
                Layout.fillWidth: true
                Layout.fillHeight: true
                enabled: bar.active

                Column {
                    anchors.centerIn: parent
                    spacing: 4

                    FavoriteIcon {
                        anchors.horizontalCenter: parent.horizontalCenter
                        iconName: modelData.icon
                        color: bar.active ? AppTheme.ink : AppTheme.tertiaryText
                    }

                    AppText {
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: AppTexts.texts.text(modelData.label)
                        variant: AppTextVariant.Caption
                        textColor: bar.active ? AppTheme.ink : AppTheme.tertiaryText
                        wrapMode: Text.NoWrap
                    }
                }

                MouseArea {
                    anchors.fill: parent
                    onClicked: modelData.run()
                }
            }
        }
    }
}
