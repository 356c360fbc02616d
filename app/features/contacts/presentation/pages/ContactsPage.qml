import QtQuick
import QtQuick.Controls.Material
import Varmesh.Contacts
import Varmesh.L10n
import Varmesh.Theme
import Varmesh.Widgets

// The friend list, also the contact picker (select mode): the app bar with the blocked users,
// the friend requests (with the pending count) and the people search, over a progress
// indicator, an error with Retry, the empty view or the list. Pulling the list down reloads it;
// a reload in the background keeps the list, and one that fails says so in a toast.
Page {
    id: page
    objectName: "contactsPage"

    property bool selectMode: false
    property bool embedded: false
    // How far the list must be pulled down to reload.
    readonly property int pullDistance: 64
    readonly property alias pageState: pageState

    ContactsPageState {
        id: pageState
        selectMode: page.selectMode
        embedded: page.embedded
        onReloadFailed: errorKey => AppToast.error(page, AppTexts.texts.errorMessage(errorKey))
    }

    // The opening steps run once, after the page's first frame.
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
        showsBack: pageState.showsBack
        backAction: () => pageState.back()
        titleText: AppTexts.texts.text("contacts")

        AppButton {
            objectName: "blacklistButton"
            variant: AppButtonVariant.Icon
            icon.source: "qrc:/assets/icons/profile/block.svg"
            pressAction: () => pageState.openBlacklist()
        }

        Item {
            implicitWidth: requestsButton.implicitWidth
            implicitHeight: requestsButton.implicitHeight

            AppButton {
                id: requestsButton
                objectName: "friendRequestsButton"
                anchors.fill: parent
                variant: AppButtonVariant.Icon
                icon.source: "qrc:/assets/icons/messages/group_add.svg"
                pressAction: () => pageState.openFriendRequests()
            }

            PendingBadge {
                objectName: "pendingBadge"
                anchors.right: parent.right
                anchors.top: parent.top
                visible: pageState.pendingBadge.length > 0
                text: pageState.pendingBadge
            }
        }

        AppButton {
            objectName: "addFriendButton"
            variant: AppButtonVariant.Icon
            icon.source: "qrc:/assets/icons/common/person_add_outline.svg"
            pressAction: () => pageState.openAddFriend()
        }
    }

    ListStateView {
        anchors.fill: parent
        visible: pageState.body !== ContactsPageState.List
        mode: pageState.body === ContactsPageState.Loading ? "loading"
            : pageState.body === ContactsPageState.Error ? "error" : "empty"
        errorText: AppTexts.texts.errorMessage(pageState.errorKey)
        retryLabel: AppTexts.texts.text("contactsRetry")
        retryAction: () => pageState.retry()
        emptyIcon: "qrc:/assets/icons/messages/contacts.svg"
        emptyText: AppTexts.texts.text("contactsEmpty")
        emptyActionLabel: AppTexts.texts.text("contactsAddFriend")
        emptyAction: () => pageState.openAddFriend()
    }

    ListView {
        id: list
        objectName: "contactList"
        anchors.fill: parent
        visible: pageState.body === ContactsPageState.List
        model: pageState.contacts
        clip: true
        boundsBehavior: Flickable.DragOverBounds
        onDragEnded: if (verticalOvershoot < -page.pullDistance) pageState.refresh()

        WheelStepScroller {
            flickable: list
        }

        ScrollBar.vertical: ScrollBar {}

        delegate: ContactTile {
            required property int index
            objectName: "contactTile"
            width: ListView.view.width
            divider: index > 0
            onClicked: pageState.openContact(index)
        }
    }
}
