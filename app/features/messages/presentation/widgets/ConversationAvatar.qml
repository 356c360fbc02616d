import QtQuick
import Varmesh.Theme
import Varmesh.Widgets

// A conversation's avatar, 40 square with corners of 6: the group's composite while its members
// are known, else the single avatar; with the error-coloured dot at the top-right corner when a
// muted conversation has unread messages.
Item {
    id: root

    property bool isGroup: false
    property var members: []
    property string imageUrl: ""
    property string title: ""
    property bool showDot: false

    implicitWidth: 40
    implicitHeight: 40

    GroupCompositeAvatar {
        objectName: "compositeAvatar"
        visible: root.isGroup && root.members.length > 0
        members: visible ? root.members : []
        size: 40
        radius: 6
        groupName: root.title
    }

    AppAvatar {
        objectName: "singleAvatar"
        visible: !(root.isGroup && root.members.length > 0)
        imageUrl: root.imageUrl
        displayName: root.title
        size: 40
        radius: 6
    }

    Rectangle {
        objectName: "avatarDot"
        visible: root.showDot
        x: root.width + 2 - width
        y: -2
        width: 8
        height: 8
        radius: 4
        color: AppTheme.error
        border.width: 1.5
        border.color: AppTheme.white
    }
}
