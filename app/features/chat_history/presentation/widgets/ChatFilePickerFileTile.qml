import QtQuick
import QtQuick.Layouts
import Varmesh.Theme
import Varmesh.Widgets

// One stored file in the picker: the selection circle, the type icon, the name (two lines at
// most), the size, "From" the sender and the date, and the three-dot button that previews it.
// A tap anywhere but that button toggles the selection.
Rectangle {
    id: tile

    property string fileName: ""
    property string sizeText: ""
    property string detail: ""
    property color typeColor: AppTheme.secondaryText
    property bool selected: false

    signal tapped()
    signal previewRequested()

    implicitHeight: Math.max(48, lines.implicitHeight) + 20
    color: tapArea.pressed ? AppTheme.secondaryContainer : AppTheme.white

    MouseArea {
        id: tapArea
        anchors.fill: parent
        onClicked: tile.tapped()
    }

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 4
        spacing: 12

        Rectangle {
            objectName: "selectionCircle"
            width: 22
            height: 22
            radius: 11
            color: tile.selected ? AppTheme.brand : AppTheme.white
            border.width: tile.selected ? 0 : 1.5
            border.color: AppTheme.outlineVariant

            ChatHistoryIcon {
                anchors.centerIn: parent
                visible: tile.selected
                size: 16
                iconName: "check"
                color: AppTheme.white
            }
        }

        ChatHistoryFileTypeIcon {
            typeColor: tile.typeColor
        }

        ColumnLayout {
            id: lines
            Layout.fillWidth: true
            spacing: 2

            AppText {
                objectName: "fileName"
                Layout.fillWidth: true
                text: tile.fileName
                variant: AppTextVariant.Body
                maxLines: 2
                overflow: Text.ElideRight
            }

            AppText {
                objectName: "fileSize"
                Layout.fillWidth: true
                visible: tile.sizeText.length > 0
                text: tile.sizeText
                variant: AppTextVariant.Caption
                maxLines: 1
                wrapMode: Text.NoWrap
            }

            AppText {
                objectName: "fileDetail"
                Layout.fillWidth: true
                visible: tile.detail.length > 0
                text: tile.detail
                variant: AppTextVariant.Caption
                maxLines: 1
                overflow: Text.ElideRight
                wrapMode: Text.NoWrap
            }
        }

        AppButton {
            objectName: "previewButton"
            variant: AppButtonVariant.Icon
            icon.source: "qrc:/assets/icons/chat_history/more_vert.svg"
            pressAction: () => tile.previewRequested()
        }
    }
}
