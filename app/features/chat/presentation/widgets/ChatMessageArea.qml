import QtQuick
import QtQuick.Controls.Material
import Varmesh.Chat
import Varmesh.L10n
import Varmesh.Theme
import Varmesh.Widgets

// The message area: a spinner while the first messages load, the load error with Retry, the
// empty hint, or the message list with the new-messages banner along its bottom. A tap on empty
// space takes the keyboard focus away from whatever holds it, without stopping the tap; Page Up
// and Page Down then move the list, also while a message's text holds the focus.
Item {
    id: area

    required property ChatPageState pageState

    readonly property alias list: messageList
    // Room above the list for the controls that stand over the area's top, so that they never
    // cover a message.
    property real listTopInset: 0

    Keys.onPressed: event => {
        if (!messageList.visible)
            return
        if (event.key === Qt.Key_PageUp) {
            messageList.moveBy(messageList.pageStep())
            event.accepted = true
        } else if (event.key === Qt.Key_PageDown) {
            messageList.moveBy(-messageList.pageStep())
            event.accepted = true
        }
    }

    TapHandler {
        gesturePolicy: TapHandler.DragThreshold
        onTapped: area.forceActiveFocus()
    }

    AppSpinner {
        objectName: "loadingSpinner"
        anchors.centerIn: parent
        visible: area.pageState.body === ChatPageState.Loading
        size: 28
    }

    Column {
        objectName: "bodyState"
        visible: area.pageState.body === ChatPageState.Error
                 || area.pageState.body === ChatPageState.Empty
        anchors.centerIn: parent
        width: parent.width - 48
        spacing: 16

        Text {
            objectName: "bodyText"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: area.pageState.bodyText
            color: AppTheme.tertiaryText
            font.pixelSize: 14
        }

        AppButton {
            objectName: "bodyRetryButton"
            anchors.horizontalCenter: parent.horizontalCenter
            visible: area.pageState.body === ChatPageState.Error
            variant: AppButtonVariant.Secondary
            label: AppTexts.texts.text("chatPageRetry")
            pressAction: () => area.pageState.retryLoad()
        }
    }

    ChatMessageList {
        id: messageList
        objectName: "messageList"
        anchors.fill: parent
        anchors.topMargin: area.listTopInset
        visible: area.pageState.body === ChatPageState.List
        pageState: area.pageState
    }

    ChatNewMessagesBanner {
        objectName: "newMessagesBanner"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        visible: area.pageState.newMessageCount > 0
        text: area.pageState.newMessagesText
        onTapped: area.pageState.showNewMessages()
    }
}
