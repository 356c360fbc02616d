import QtQuick
import QtQuick.Controls.Material
import QtQuick.Controls.impl
import Varmesh.L10n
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

    Menu {
        id: plusMenu
        objectName: "plusMenu"
        y: 48
        width: 220

        Repeater {
            model: [
                { value: "contacts", textKey: "messagesPlusContacts", icon: "contacts" },
                { value: "create_group", textKey: "messagesPlusCreateGroup", icon: "chat_bubble" },
                { value: "add_friend", textKey: "messagesPlusAddFriend", icon: "person_add" },
                { value: "friend_requests", textKey: "messagesPlusFriendRequests", icon: "group_add" }
            ]

            delegate: MenuItem {
                id: entry
                required property var modelData
                objectName: "plusEntry_" + modelData.value
                text: AppTexts.texts.text(modelData.textKey)
                onTriggered: root.entryChosen(modelData.value)

                contentItem: Item {
                    implicitHeight: 24

                    IconImage {
                        id: entryIcon
                        anchors.left: parent.left
                        anchors.verticalCenter: parent.verticalCenter
                        width: 20
                        height: 20
                        sourceSize: Qt.size(20, 20)
                        source: "qrc:/assets/icons/messages/" + entry.modelData.icon + ".svg"
                        color: AppTheme.secondaryText
                    }

                    Text {
                        anchors.left: entryIcon.right
                        anchors.leftMargin: 12
                        anchors.right: pill.left
                        anchors.rightMargin: 8
                        anchors.verticalCenter: parent.verticalCenter
                        text: entry.text
                        elide: Text.ElideRight
                        color: AppTheme.ink
                        font.family: AppTheme.fontFamily
                        font.pixelSize: 14
                    }

                    CountPill {
                        id: pill
                        objectName: "friendRequestsPill"
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        visible: entry.modelData.value === "friend_requests" && root.pendingCount > 0
                        width: visible ? implicitWidth : 0
                        text: root.pendingBadge
                    }
                }
            }
        }
    }
}
