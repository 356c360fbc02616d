import QtQuick
import QtQuick.Controls.Material
import Varmesh.Contacts
import Varmesh.L10n
import Varmesh.Theme
import Varmesh.Widgets

// The blocked users, reloaded at every opening, each with Unblock (after a confirmation). The
// list held from before shows at once; without one, a progress indicator, an error with Retry
// or the empty view. Pulling the list down reloads it. On the route the app bar has a back
// arrow; in the detail pane it has none.
Page {
    id: page
    objectName: "blacklistPage"

    property bool embedded: false
    readonly property int pullDistance: 64
    readonly property alias pageState: pageState

    BlacklistPageState {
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
        titleText: AppTexts.texts.text("blacklistTitle")
    }

    ListStateView {
        anchors.fill: parent
        visible: pageState.body !== BlacklistPageState.List
        mode: pageState.body === BlacklistPageState.Loading ? "loading"
            : pageState.body === BlacklistPageState.Error ? "error" : "empty"
        errorText: AppTexts.texts.errorMessage(pageState.errorKey)
        retryLabel: AppTexts.texts.text("blacklistRetry")
        retryAction: () => pageState.retry()
        emptyIcon: "qrc:/assets/icons/profile/block.svg"
        emptyText: AppTexts.texts.text("blacklistEmpty")
    }

    ListView {
        id: list
        objectName: "blockedList"
        anchors.fill: parent
        visible: pageState.body === BlacklistPageState.List
        model: pageState.contacts
        clip: true
        boundsBehavior: Flickable.DragOverBounds
        onDragEnded: if (verticalOvershoot < -page.pullDistance) pageState.refresh()

        WheelStepScroller {
            flickable: list
        }

        ScrollBar.vertical: ScrollBar {}

        delegate: BlacklistTile {
            required property int index
            objectName: "blockedTile"
            width: ListView.view.width
            divider: index > 0
            onUnblockRequested: pageState.unblock(index, page)
        }
    }
}
