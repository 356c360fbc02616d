import QtQuick
import QtQuick.Controls.Material
import Varmesh.Theme
import Varmesh.Widgets

// The add-circle button of the messages header, with a red dot while friend requests are pending,
// and its menu 48 below it: Contacts, Create group, Add friend and Friend Requests (with the
// pending count).
Item {
    id: root

    property int pendingCount: 0
    property string pendingBadge: ""

    // The menu entry's value: "contacts", "create_group", "add_friend" or "friend_requests".
    signal entryChosen(string value)

    implicitWidth: 40
    implicitHeight: 40

    AppButton {
        objectName: "plusButton"
        anchors.centerIn: parent
        variant: AppButtonVariant.Icon
        icon.source: "qrc:/assets/icons/messages/add_circle.svg"
        icon.width: 24
        icon.height: 24
        icon.color: AppTheme.secondaryText
        pressAction: () => plusMenu.open()
    }

    Rectangle {
        objectName: "pendingDot"
        visible: root.pendingCount > 0
        x: root.width - 12
        y: 6
        width: 8
        height: 8
        radius: 4
        color: AppTheme.error
    }

    AppMenu {
        id: plusMenu
        objectName: "plusMenu"
        y: 48
        width: 220

        PlusMenuEntry {
            value: "contacts"
            textKey: "messagesPlusContacts"
            iconName: "contacts"
            onTriggered: root.entryChosen(value)
        }

        PlusMenuEntry {
            value: "create_group"
            textKey: "messagesPlusCreateGroup"
            iconName: "chat_bubble"
            onTriggered: root.entryChosen(value)
        }

        PlusMenuEntry {
            value: "add_friend"
            textKey: "messagesPlusAddFriend"
            iconName: "person_add"
            onTriggered: root.entryChosen(value)
        }

        PlusMenuEntry {
            value: "friend_requests"
            textKey: "messagesPlusFriendRequests"
            iconName: "group_add"
            badge: root.pendingCount > 0 ? root.pendingBadge : ""
            onTriggered: root.entryChosen(value)
        }
    }
}
