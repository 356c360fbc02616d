import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Varmesh.L10n
import Varmesh.Theme
import Varmesh.UserSearch
import Varmesh.Widgets

// Finding a user by phone number or user ID: the search row over the content, which is the
// skeleton while a search runs, the user found (tap: the profile over the whole window), the
// not-found view, the error text, or the idle view of the hint and the recent searches.
Page {
    id: page
    objectName: "userSearchPage"

    property bool embedded: false
    readonly property alias pageState: pageState

    UserSearchPageState {
        id: pageState
        embedded: page.embedded
    }

    Connections {
        id: firstFrame
        target: page.Window.window
        function onFrameSwapped() {
            firstFrame.target = null
            pageState.enter(topBar.text)
        }
    }

    background: Rectangle {
        color: AppTheme.pageBackground
    }

    header: UserSearchTopBar {
        id: topBar
        showsBack: !page.embedded
        onBackRequested: pageState.back()
        onSearchRequested: text => pageState.search(text)
        onCleared: pageState.clearInput()
        onEdited: text => pageState.queryEdited(text)
    }

    Flickable {
        id: scroller
        objectName: "userSearchContent"
        anchors.fill: parent
        contentWidth: width
        contentHeight: content.implicitHeight + 32
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        visible: pageState.content !== UserSearchPageState.NotFound
                 && pageState.content !== UserSearchPageState.Error

        WheelStepScroller {
            flickable: scroller
        }

        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: content
            x: 16
            y: 16
            width: Math.min(parent.width - 32, 640)
            spacing: 16

            UserSearchLoadingView {
                Layout.fillWidth: true
                visible: pageState.content === UserSearchPageState.Loading
            }

            UserSearchResultCard {
                objectName: "resultCard"
                Layout.fillWidth: true
                visible: pageState.content === UserSearchPageState.Result
                name: pageState.resultName
                idLine: pageState.resultIdLine
                avatarUrl: pageState.resultAvatarUrl
                initials: pageState.resultInitials
                avatarColor: pageState.resultAvatarColor
                onClicked: pageState.openResult()
            }

            UserSearchHint {
                Layout.fillWidth: true
                Layout.topMargin: 8
                visible: pageState.content === UserSearchPageState.Idle && pageState.showsHint
            }

            RecentSearchSection {
                Layout.fillWidth: true
                visible: pageState.content === UserSearchPageState.Idle
                model: pageState.recent
                empty: pageState.recentEmpty
                onClearRequested: pageState.clearRecent()
                onOpened: row => pageState.openRecent(row)
            }
        }
    }

    UserSearchEmptyResult {
        anchors.centerIn: parent
        width: parent.width - 48
        visible: pageState.content === UserSearchPageState.NotFound
    }

    AppText {
        objectName: "userSearchError"
        anchors.centerIn: parent
        width: parent.width - 48
        visible: pageState.content === UserSearchPageState.Error
        text: AppTexts.texts.errorMessage(pageState.errorKey)
        variant: AppTextVariant.Body
        horizontalAlignment: Text.AlignHCenter
    }
}
