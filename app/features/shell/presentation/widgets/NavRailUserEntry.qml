import QtQuick
import Varmesh.Theme
import Varmesh.Widgets

// The signed-in user at the top of the rail: the avatar, and beside it the name when the rail is
// expanded. A tap chooses the Profile entry.
Item {
    id: root
    objectName: "navUserEntry"

    required property bool collapsed
    required property string name
    required property string avatarUrl

    signal tapped

    implicitHeight: 36

    AppAvatar {
        id: avatar
        x: root.collapsed ? (root.width - width) / 2 : 20
        size: 36
        radius: 8
        imageUrl: root.avatarUrl
        displayName: root.name
    }

    AppText {
        visible: !root.collapsed
        anchors.left: avatar.right
        anchors.leftMargin: 10
        anchors.right: parent.right
        anchors.rightMargin: 16
        anchors.verticalCenter: avatar.verticalCenter
        text: root.name
        maxLines: 1
        overflow: Text.ElideRight
        wrapMode: Text.NoWrap
        variant: AppTextVariant.Label
    }

    TapHandler {
        onTapped: root.tapped()
    }
}
