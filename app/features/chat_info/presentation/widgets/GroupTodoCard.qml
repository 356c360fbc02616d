import QtQuick
import QtQuick.Controls.Material
import QtQuick.Controls.impl
import QtQuick.Layouts
import Varmesh.Theme
import Varmesh.Widgets

// One to-do: an amber bar, the title, the meta line and, while open, "Mark complete" and
// "Delete". A tap on an open card completes it. Any card can be swiped toward its start edge
// over a red delete ground; a finished swipe asks to delete it. While `swipedAway` the card is
// gone; when that ends (the delete failed) it comes back closed. A swipe whose delete cannot start
// is closed by the page.
SwipeDelegate {
    id: card

    required property string todoId
    required property string title
    required property string meta
    required property bool completed
    required property bool swipedAway
    property string completeLabel: ""
    property string deleteLabel: ""
    signal completeRequested()
    signal deleteRequested()
    signal swipeFinished()

    objectName: "todoCard"
    visible: !swipedAway
    height: swipedAway ? 0 : implicitHeight
    padding: 0
    onClicked: if (!card.completed) card.completeRequested()
    onSwipedAwayChanged: if (!swipedAway) swipe.close()
    swipe.onCompleted: card.swipeFinished()

    swipe.right: Rectangle {
        width: card.width
        height: card.height
        anchors.right: parent.right
        radius: 12
        color: AppTheme.error

        IconImage {
            anchors.right: parent.right
            anchors.rightMargin: 24
            anchors.verticalCenter: parent.verticalCenter
            width: 24
            height: 24
            source: "qrc:/assets/icons/chat_info/delete.svg"
            color: AppTheme.white
        }
    }

    background: Rectangle {
        radius: 12
        color: AppTheme.surface
        border.color: AppTheme.border
        border.width: 1
    }

    contentItem: RowLayout {
        spacing: 12
        opacity: card.completed ? 0.6 : 1

        Rectangle {
            Layout.fillHeight: true
            Layout.preferredWidth: 4
            radius: 2
            color: AppTheme.warningMark
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.topMargin: 12
            Layout.bottomMargin: 12
            spacing: 4

            RowLayout {
                Layout.fillWidth: true
                spacing: 6

                AppText {
                    objectName: "todoTitle"
                    Layout.fillWidth: true
                    text: card.title
                    variant: AppTextVariant.BodyLarge
                    font.strikeout: card.completed
                    wrapMode: Text.Wrap
                }

                IconImage {
                    visible: card.completed
                    Layout.preferredWidth: 18
                    Layout.preferredHeight: 18
                    source: "qrc:/assets/icons/chat_info/check.svg"
                    color: AppTheme.successMark
                }
            }

            AppText {
                objectName: "todoMeta"
                Layout.fillWidth: true
                text: card.meta
                variant: AppTextVariant.Caption
                font.strikeout: card.completed
                maxLines: 1
                overflow: Text.ElideRight
                wrapMode: Text.NoWrap
            }
        }

        AppButton {
            objectName: "completeButton"
            visible: !card.completed
            variant: AppButtonVariant.Icon
            icon.source: "qrc:/assets/icons/chat_info/check_circle_outline.svg"
            icon.color: AppTheme.brand
            ToolTip.visible: hovered
            ToolTip.text: card.completeLabel
            pressAction: () => card.completeRequested()
        }

        AppButton {
            objectName: "deleteButton"
            visible: !card.completed
            Layout.rightMargin: 8
            variant: AppButtonVariant.Icon
            icon.source: "qrc:/assets/icons/chat_info/delete.svg"
            icon.color: AppTheme.tertiaryText
            ToolTip.visible: hovered
            ToolTip.text: card.deleteLabel
            pressAction: () => card.deleteRequested()
        }
    }
}
