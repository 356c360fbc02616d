import QtQuick
import QtQuick.Controls.Material
import QtQuick.Controls.impl
import Varmesh.ChatForward
import Varmesh.L10n
import Varmesh.Theme
import Varmesh.Widgets

// The merged history over the window: min(80 % of the window's width, 480) by min(85 % of its
// height, 600), a teal bar with the title, "open as a page" and close, and the history view on
// light grey. A click outside closes it. Answers "page" when the user chose the full page.
Popup {
    id: dialog
    objectName: "mergedHistoryDialog"

    required property var message
    property var answer: undefined

    signal answered(var answer)

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min((parent ? parent.width : 600) * 0.8, 480)
    height: Math.min((parent ? parent.height : 700) * 0.85, 600)
    modal: true
    padding: 0
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    onClosed: answered(answer)

    background: Rectangle {
        radius: 12
        color: AppTheme.pageBackground
    }

    contentItem: Item {
        clip: true

        Rectangle {
            id: bar
            width: parent.width
            height: 48
            radius: 12
            color: AppTheme.brand

            // Square lower corners.
            Rectangle {
                anchors.bottom: parent.bottom
                width: parent.width
                height: 12
                color: AppTheme.brand
            }

            Text {
                objectName: "mergedDialogTitle"
                anchors.left: parent.left
                anchors.leftMargin: 16
                anchors.right: pageButton.left
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                text: historyView.title
                color: AppTheme.white
                font.pixelSize: 16
                font.weight: Font.DemiBold
                elide: Text.ElideRight
                maximumLineCount: 1
            }

            IconImage {
                id: pageButton
                anchors.right: closeButton.left
                anchors.verticalCenter: parent.verticalCenter
                objectName: "mergedOpenPage"
                width: 36
                height: 36
                fillMode: Image.Pad
                source: "qrc:/assets/icons/chat_actions/open_in_full.svg"
                sourceSize: Qt.size(18, 18)
                color: AppTheme.white
                Accessible.name: AppTexts.texts.text("chatMergedOpenPage")

                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: { dialog.answer = "page"; dialog.close() }
                }
            }

            IconImage {
                id: closeButton
                anchors.right: parent.right
                anchors.rightMargin: 6
                anchors.verticalCenter: parent.verticalCenter
                objectName: "mergedClose"
                width: 36
                height: 36
                fillMode: Image.Pad
                source: "qrc:/assets/icons/common/close.svg"
                sourceSize: Qt.size(20, 20)
                color: AppTheme.white
                Accessible.name: AppTexts.texts.text("chatMergedClose")

                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: dialog.close()
                }
            }
        }

        ChatMergedHistoryView {
            id: historyView
            anchors.top: bar.bottom
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            message: dialog.message
        }
    }
}
