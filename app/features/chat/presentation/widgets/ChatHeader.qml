import QtQuick
import QtQuick.Controls.impl
import QtQuick.Controls.Material
import Varmesh.Chat
import Varmesh.L10n
import Varmesh.Theme
import Varmesh.Widgets

// The chat's header, 56 high: a back arrow on its own route (an empty space in the detail
// pane), the centred title with the bell-off mark of a muted chat, "Work group" under a work
// group's title, and the more button that opens chat info once that page exists.
Rectangle {
    id: header

    required property ChatPageState pageState

    signal backRequested()

    implicitHeight: 56
    color: AppTheme.surface

    AppButton {
        id: backButton
        objectName: "backButton"
        visible: !header.pageState.embedded
        anchors.left: parent.left
        anchors.leftMargin: 4
        anchors.verticalCenter: parent.verticalCenter
        variant: AppButtonVariant.Icon
        icon.source: "qrc:/assets/icons/common/arrow_back.svg"
        pressAction: () => header.backRequested()
    }

    Column {
        id: titleColumn
        // The title is bounded by the header, not by the column: the column's width follows its
        // widest line, and bounding the title by it would shrink it to the "Work group" line.
        readonly property real maxWidth: header.width - 2 * 64
        anchors.centerIn: parent
        width: Math.min(implicitWidth, maxWidth)

        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 4

            Text {
                id: titleText
                objectName: "chatTitle"
                width: Math.min(implicitWidth,
                                titleColumn.maxWidth - (muteMark.visible ? muteMark.width + 4 : 0))
                anchors.verticalCenter: parent.verticalCenter
                text: header.pageState.title
                color: AppTheme.ink
                font.pixelSize: 17
                font.weight: Font.DemiBold
                elide: Text.ElideRight
                maximumLineCount: 1
            }

            IconImage {
                id: muteMark
                objectName: "muteMark"
                visible: header.pageState.muted
                anchors.verticalCenter: parent.verticalCenter
                width: 14
                height: 14
                sourceSize: Qt.size(14, 14)
                source: "qrc:/assets/icons/messages/bell_off.svg"
                color: AppTheme.tertiaryText
            }
        }

        Text {
            objectName: "workGroupLine"
            visible: header.pageState.workGroup
            anchors.horizontalCenter: parent.horizontalCenter
            text: AppTexts.texts.text("chatPageWorkGroup")
            color: AppTheme.tertiaryText
            font.pixelSize: 11
        }
    }

    AppButton {
        objectName: "moreButton"
        visible: header.pageState.infoPageAvailable
        anchors.right: parent.right
        anchors.rightMargin: 4
        anchors.verticalCenter: parent.verticalCenter
        variant: AppButtonVariant.Icon
        icon.source: "qrc:/assets/icons/chat/more_horiz.svg"
        pressAction: () => header.pageState.openInfoPage()
    }

    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 1
        color: AppTheme.border
    }
}
