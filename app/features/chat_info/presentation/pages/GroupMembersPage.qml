import QtQuick
import QtQuick.Controls.Material
import Varmesh.ChatInfo
import Varmesh.L10n
import Varmesh.Theme
import Varmesh.Widgets

// Every member of a work group in a grid, then "Add" and, for the owner, "Remove" (each opens
// its page as a route over the whole window). Pulling the grid down loads the members again.
Page {
    id: page
    objectName: "groupMembersPage"

    property var target
    property bool embedded: false
    readonly property int pullDistance: 64
    readonly property alias pageState: pageState

    GroupMembersPageState {
        id: pageState
        target: page.target
        embedded: page.embedded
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
        showsBack: true
        backAction: () => pageState.back()
        titleText: pageState.hasTarget ? pageState.title : ""
    }

    AppSpinner {
        anchors.centerIn: parent
        visible: pageState.hasTarget && pageState.body === GroupMembersPageState.Loading
    }

    AppText {
        objectName: "membersError"
        anchors.centerIn: parent
        width: parent.width - 48
        visible: pageState.hasTarget && pageState.body === GroupMembersPageState.Error
        text: pageState.errorText
        horizontalAlignment: Text.AlignHCenter
    }

    GroupMemberGrid {
        anchors.fill: parent
        anchors.margins: 12
        visible: pageState.hasTarget && pageState.body === GroupMembersPageState.Grid
        scrolls: true
        model: pageState.cells
        addLabel: AppTexts.texts.text("chatInfoAdd")
        removeLabel: AppTexts.texts.text("groupMembersRemove")
        onActivated: index => pageState.activateCell(index)
        onDragEnded: if (verticalOvershoot < -page.pullDistance) pageState.refresh()

        ScrollBar.vertical: ScrollBar {}
    }

    AppSpinner {
        anchors.top: parent.top
        anchors.topMargin: 8
        anchors.horizontalCenter: parent.horizontalCenter
        visible: pageState.refreshing && pageState.body === GroupMembersPageState.Grid
    }
}
