import QtQuick
import QtQuick.Controls.Material
import Qt.labs.qmlmodels
import Varmesh.Chat
import Varmesh.Theme
import Varmesh.Widgets

// The message list, drawn from the bottom up: row 0 is the bottom row, the newest message sits
// just above the pending uploads, and older pages are added at the top. Every move is reported
// to the page state (the near-bottom rule and loading older messages live there); the page
// state asks this view to show the newest end and to bring a highlighted row into view.
//
// Rows above or below the viewport that change height (an image measured, a translation
// arriving) would push what the user reads: a visible row is kept as the anchor, remembered at
// every move the user makes (wheel, touchpad, scroll bar, keys) and after every jump, and after a
// change of the content's height the view is moved back by the drift. A view at the newest end
// stays there instead, also when the view itself changes height (a banner above it, the
// composer below it).
ListView {
    id: list

    required property ChatPageState pageState

    // Bubbles take their width limits from the window, not from this pane.
    readonly property real windowWidth: Window.width > 0 ? Window.width : width

    property string anchorKey: ""
    property real anchorOffset: 0
    // The view shows the newest end and keeps showing it while rows and the view change size.
    property bool followNewest: true
    property int jumpRow: -1
    property int jumpReassertions: 0

    model: pageState.rows
    verticalLayoutDirection: ListView.BottomToTop
    topMargin: 12
    bottomMargin: 12
    spacing: 0
    clip: true
    reuseItems: false
    cacheBuffer: Math.max(height, 400)
    boundsBehavior: Flickable.StopAtBounds
    // Drags of the mouse select text; the wheel and the scroll bar move the list.
    interactive: false

    ScrollBar.vertical: ScrollBar {
        id: scrollBar
        objectName: "messageScrollBar"
        policy: ScrollBar.AsNeeded
    }

    WheelStepScroller {
        flickable: list
        movesFlickable: false
        onStepped: delta => list.moveBy(delta)
    }

    // Moves the content by `delta` pixels toward the older end (negative: toward the newest), as
    // the user asked with the wheel or a key, within the ends of the list.
    function moveBy(delta) {
        const top = originY - topMargin
        const bottom = originY + contentHeight + bottomMargin - height
        jumpAnimation.stop()
        reassert.stop()
        contentY = Math.max(top, Math.min(bottom, contentY - delta))
        userMoved()
    }

    function pageStep() {
        return Math.max(40, height - 40)
    }

    function userMoved() {
        rememberAnchor()
        followNewest = offsetFromNewest() <= 1 || maxOffset() <= 0
    }

    // How far the view is from the newest end.
    function offsetFromNewest() {
        return originY + contentHeight + bottomMargin - contentY - height
    }

    function maxOffset() {
        return contentHeight + topMargin + bottomMargin - height
    }

    // The first (bottom) and last (top) rows inside the viewport.
    function visibleRows() {
        const x = width / 2
        let first = -1
        let last = -1
        for (let y = contentY + height - 1; y >= contentY; y -= 6) {
            first = indexAt(x, y)
            if (first >= 0)
                break
        }
        for (let y = contentY; y < contentY + height; y += 6) {
            last = indexAt(x, y)
            if (last >= 0)
                break
        }
        return [first, last]
    }

    function report(ended) {
        const rows = visibleRows()
        pageState.scrolled(offsetFromNewest(), maxOffset(), width > 0 && height > 0,
                           rows[0], rows[1], ended)
    }

    function rememberAnchor() {
        const rows = visibleRows()
        const row = rows[0]
        const item = row >= 0 ? itemAtIndex(row) : null
        const key = item ? item.messageKey || "" : ""
        anchorKey = key
        anchorOffset = item ? item.y - contentY : 0
    }

    function restoreAnchor() {
        if (anchorKey.length === 0 || moving || jumpAnimation.running)
            return
        const row = pageState.rows.rowOfMessage(anchorKey)
        const item = row >= 0 ? itemAtIndex(row) : null
        if (!item)
            return
        forceLayout()
        const drift = item.y - contentY - anchorOffset
        if (Math.abs(drift) >= 1)
            contentY += drift
    }

    function showNewest() {
        if (count > 0)
            positionViewAtIndex(0, ListView.End)
    }

    // After rows or the view changed size: the newest end stays in view, else the anchor stays
    // where the user left it.
    function keepPlace() {
        if (jumpAnimation.running || reassert.running)
            return
        if (followNewest) {
            if (offsetFromNewest() > 0.5)
                showNewest()
        } else {
            restoreAnchor()
        }
    }

    function scrollToLatest() {
        jumpAnimation.stop()
        reassert.stop()
        showNewest()
        followNewest = true
        rememberAnchor()
        report(true)
    }

    function bringIntoView(key) {
        const row = pageState.rows.rowOfMessage(key)
        if (row < 0 || row >= count)
            return
        const from = contentY
        positionViewAtIndex(row, ListView.Center)
        const to = contentY
        contentY = from
        jumpRow = row
        jumpReassertions = 0
        followNewest = false
        jumpAnimation.from = from
        jumpAnimation.to = to
        jumpAnimation.restart()
    }

    NumberAnimation {
        id: jumpAnimation
        target: list
        property: "contentY"
        duration: list.pageState.jumpAnimationMs
        easing.type: Easing.OutCubic
        onFinished: reassert.start()
    }

    // Rows between the target and the bottom may take their real height after the jump: the
    // position is asserted again a few times, unless the user moves the list.
    Timer {
        id: reassert
        interval: 50
        repeat: true
        onTriggered: {
            if (list.moving || list.jumpRow < 0 || list.jumpRow >= list.count
                    || list.jumpReassertions >= 4) {
                stop()
                list.userMoved()
                list.report(true)
                return
            }
            list.jumpReassertions += 1
            list.positionViewAtIndex(list.jumpRow, ListView.Center)
        }
    }

    Connections {
        target: list.pageState
        function onScrollToLatestRequested() {
            Qt.callLater(list.scrollToLatest)
        }
        function onBringIntoViewRequested(key) {
            Qt.callLater(list.bringIntoView, key)
        }
    }

    onContentYChanged: {
        if (scrollBar.pressed)
            userMoved()
        report(false)
    }
    onMovementEnded: {
        userMoved()
        report(true)
    }
    onContentHeightChanged: Qt.callLater(keepPlace)
    onHeightChanged: {
        Qt.callLater(keepPlace)
        Qt.callLater(report, true)
    }
    onVisibleChanged: {
        if (visible)
            Qt.callLater(keepPlace)
    }

    delegate: DelegateChooser {
        role: "kind"

        DelegateChoice {
            roleValue: ChatRowModel.Text
            ChatMessageBubble {
                listView: list
            }
        }
        DelegateChoice {
            roleValue: ChatRowModel.Image
            ChatImageMessageBubble {
                listView: list
            }
        }
        DelegateChoice {
            roleValue: ChatRowModel.File
            ChatFileMessageBubble {
                listView: list
            }
        }
        DelegateChoice {
            roleValue: ChatRowModel.ContactCard
            ChatContactCardBubble {
                listView: list
            }
        }
        DelegateChoice {
            roleValue: ChatRowModel.Merged
            ChatMergerMessageBubble {
                listView: list
            }
        }
        DelegateChoice {
            roleValue: ChatRowModel.Revoked
            ChatRevokedMessageBubble {
                listView: list
            }
        }
        DelegateChoice {
            roleValue: ChatRowModel.TodoEvent
            ChatGroupTodoEventBubble {
                listView: list
            }
        }
        DelegateChoice {
            roleValue: ChatRowModel.FriendAccepted
            ChatNoticeRow {
                listView: list
            }
        }
        DelegateChoice {
            roleValue: ChatRowModel.GroupTips
            ChatNoticeRow {
                listView: list
            }
        }
        DelegateChoice {
            roleValue: ChatRowModel.PendingImage
            ChatPendingImageUploadBubble {
                listView: list
            }
        }
        DelegateChoice {
            roleValue: ChatRowModel.PendingFile
            ChatPendingFileUploadBubble {
                listView: list
            }
        }
        DelegateChoice {
            roleValue: ChatRowModel.Loading
            ChatLoadingRow {
                listView: list
            }
        }
    }
}
