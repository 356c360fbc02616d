import QtQuick
import QtQuick.Controls.Material
import Varmesh.L10n
import Varmesh.Messages
import Varmesh.Theme
import Varmesh.Widgets

// The messages branch: the header with search, connection indicator and plus menu over either
// a centred state (an error with Retry, a notice, no match) or the conversation list with the
// system row first. Pulling the list down reloads it; nearing its end loads the next page.
Page {
    id: page
    objectName: "messagesPage"

    // The bottom space the shell keeps free under scrolling pages.
    readonly property int reservedBottom: 74
    // How far the list must be pulled down to reload.
    readonly property int pullDistance: 64
    readonly property alias pageState: messagesState

    MessagesPageState {
        id: messagesState
    }

    // The entry steps run once, after the page's first frame.
    Connections {
        id: firstFrame
        target: page.Window.window
        function onFrameSwapped() {
            firstFrame.target = null
            messagesState.enter(page)
        }
    }

    background: Rectangle {
        color: AppTheme.pageBackground
    }

    header: DesktopMessagesHeader {
        objectName: "messagesHeader"
        pageState: messagesState
    }

    Column {
        objectName: "bodyState"
        visible: messagesState.body !== MessagesPageState.List
        anchors.centerIn: parent
        anchors.verticalCenterOffset: -page.reservedBottom / 2
        width: parent.width - 48
        spacing: 16

        AppText {
            objectName: "bodyText"
            width: parent.width
            textAlign: Text.AlignHCenter
            text: messagesState.bodyText
            variant: AppTextVariant.Hint
        }

        AppButton {
            objectName: "bodyRetryButton"
            anchors.horizontalCenter: parent.horizontalCenter
            visible: messagesState.body === MessagesPageState.ConnectionError
                     || messagesState.body === MessagesPageState.ListError
            variant: AppButtonVariant.Secondary
            label: AppTexts.texts.text("messagesRetry")
            pressAction: () => messagesState.retryBody()
        }
    }

    ListView {
        id: list
        objectName: "conversationList"
        anchors.fill: parent
        visible: messagesState.body === MessagesPageState.List
        model: messagesState.rows
        reuseItems: true
        clip: true
        boundsBehavior: Flickable.DragOverBounds
        bottomMargin: page.reservedBottom
        // Reported after the move: loading more changes the page's body, which the list's own
        // visibility follows, and a change made while the list lays itself out loops.
        onContentYChanged: Qt.callLater(reportScroll)
        onDragEnded: if (verticalOvershoot < -page.pullDistance) messagesState.refresh()

        WheelStepScroller {
            flickable: list
        }

        header: SystemNotificationTile {
            objectName: "systemRow"
            width: ListView.view.width
            visible: messagesState.systemRowShown
            height: visible ? implicitHeight : 0
            line: messagesState.systemRowLine
            badge: messagesState.systemRowBadge
            onTapped: messagesState.openFriendRequests()
        }

        footer: Item {
            width: ListView.view.width
            height: messagesState.loadingMoreShown ? 64 : 0

            BusyIndicator {
                objectName: "loadingMoreIndicator"
                anchors.centerIn: parent
                visible: messagesState.loadingMoreShown
                running: visible
                width: 32
                height: 32
            }
        }

        function reportScroll() {
            messagesState.scrolled(contentY - originY, contentHeight + bottomMargin - height)
        }

        delegate: ConversationListTile {
            id: tile
            width: ListView.view.width
            onTapped: messagesState.openConversation(index)
            onMenuRequested: {
                const box = tile.mapToItem(null, 0, 0, tile.width, tile.height)
                actionMenu.show(box, conversationId, unreadCount > 0, muted, pinned)
            }
        }
    }

    BusyIndicator {
        objectName: "refreshIndicator"
        anchors.top: parent.top
        anchors.topMargin: 8
        anchors.horizontalCenter: parent.horizontalCenter
        width: 28
        height: 28
        visible: messagesState.refreshing
        running: visible
    }

    ConversationListActionMenu {
        id: actionMenu
        onChosen: (conversationId, action) => messagesState.runAction(conversationId, action, page)
    }
}
