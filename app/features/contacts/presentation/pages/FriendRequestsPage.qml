import QtQuick
import QtQuick.Controls.Material
import Varmesh.Contacts
import Varmesh.L10n
import Varmesh.Theme
import Varmesh.Widgets

// The pending friend requests with accept and reject, reloaded at every opening: a progress
// indicator, an error with Retry, the empty view or the list. Pulling the list down reloads it.
// On the route the app bar has a back arrow; in the detail pane it has none.
Page {
    id: page
    objectName: "friendRequestsPage"

    property bool embedded: false
    readonly property int pullDistance: 64
    readonly property alias pageState: pageState

    FriendRequestsPageState {
        id: pageState
        embedded: page.embedded
        onToastError: text => AppToast.error(page, text)
    }

    Connections {
        id: firstFrame
        target: page.Window.window
        function onFrameSwapped() {
            firstFrame.target = null
            pageState.enter()
        }
    }

    background: Rectangle {
        color: AppTheme.pageBackground
    }

    header: PageAppBar {
        showsBack: !page.embedded
        backAction: () => pageState.back()
        titleText: AppTexts.texts.text("friendRequests")
    }

    ListStateView {
        anchors.fill: parent
        visible: pageState.body !== FriendRequestsPageState.List
        mode: pageState.body === FriendRequestsPageState.Loading ? "loading"
            : pageState.body === FriendRequestsPageState.Error ? "error" : "empty"
        errorText: AppTexts.texts.errorMessage("errorRequestFailed")
        retryLabel: AppTexts.texts.text("friendRequestsRetry")
        retryAction: () => pageState.retry()
        emptyIcon: "qrc:/assets/icons/common/person_add_outline.svg"
        emptyText: AppTexts.texts.text("friendRequestsEmpty")
    }

    ListView {
        id: list
        objectName: "requestList"
        anchors.fill: parent
        visible: pageState.body === FriendRequestsPageState.List
        model: pageState.requests
        clip: true
        boundsBehavior: Flickable.DragOverBounds
        onDragEnded: if (verticalOvershoot < -page.pullDistance) pageState.refresh()

        WheelStepScroller {
            flickable: list
        }

        ScrollBar.vertical: ScrollBar {}

        delegate: FriendRequestTile {
            required property int index
            objectName: "requestTile"
            width: ListView.view.width
            divider: index > 0
            onAccepted: pageState.accept(index)
            onRejected: pageState.reject(index)
        }
    }
}
