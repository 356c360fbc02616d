import QtQuick
import Varmesh.Theme
import Varmesh.Widgets

// A group's avatar: the initial of `groupName` without members, the one member's avatar for
// one, else up to the first four members' tiles on a light square (GroupAvatarLayout), each the
// member's image or initial. `members` holds objects with displayName and faceUrl.
Item {
    id: root

    property var members: []
    property int size: 40
    property real radius: 6
    property string groupName: ""

    readonly property int gap: 1
    readonly property int memberCount: members ? members.length : 0

    implicitWidth: size
    implicitHeight: size
    width: size
    height: size

    AppAvatar {
        objectName: "singleAvatar"
        visible: root.memberCount < 2
        size: root.size
        radius: root.radius
        imageUrl: root.memberCount === 1 ? (root.members[0].faceUrl || "") : ""
        displayName: root.memberCount === 1 ? (root.members[0].displayName || "") : root.groupName
        backgroundColor: AppTheme.border
        foregroundColor: AppTheme.secondaryText
        textVariant: AppTextVariant.BodyLarge
    }

    RoundedImage {
        objectName: "compositeGround"
        visible: root.memberCount >= 2
        anchors.fill: parent
        radius: root.radius
        color: AppTheme.groupAvatarGround

        Repeater {
            model: root.memberCount >= 2
                   ? GroupAvatarLayout.tileRects(root.memberCount, root.size, root.gap) : []

            delegate: Item {
                id: tile
                required property var modelData
                required property int index
                readonly property var member: root.members[index]
                readonly property string faceUrl: (member.faceUrl || "").trim()
                readonly property bool showsInitial: faceUrl.length === 0
                                                     || tileImage.status === RoundedImage.Error

                objectName: "memberTile"
                x: modelData.x
                y: modelData.y
                width: modelData.width
                height: modelData.height

                RoundedImage {
                    id: tileImage
                    anchors.fill: parent
                    radius: 0
                    topLeftRadius: tile.modelData.topLeft ? root.radius : 0
                    topRightRadius: tile.modelData.topRight ? root.radius : 0
                    bottomLeftRadius: tile.modelData.bottomLeft ? root.radius : 0
                    bottomRightRadius: tile.modelData.bottomRight ? root.radius : 0
                    source: tile.faceUrl
                    color: tile.showsInitial ? AppTheme.border : "transparent"
                }

                AppText {
                    objectName: "tileInitial"
                    anchors.centerIn: parent
                    visible: tile.showsInitial
                    text: AvatarInitial.initialOf(tile.member.displayName || "")
                    variant: AppTextVariant.Caption
                    textColor: AppTheme.secondaryText
                    wrapMode: Text.NoWrap
                }
            }
        }
    }
}
