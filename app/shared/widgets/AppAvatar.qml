import QtQuick
import Varmesh.Theme
import Varmesh.Widgets

// One person's square avatar: the image at `imageUrl` (trimmed; an http or https address, as
// peers give them) or the program's own file at `localImagePath`, scaled to cover the rounded
// square, or, without either or when the image fails, the initial of `displayName` on
// `backgroundColor`. Nothing is drawn while the image loads.
Item {
    id: root

    property string imageUrl: ""
    property string localImagePath: ""
    property string displayName: ""
    property int size: 40
    property real radius: 6
    property color backgroundColor: AppTheme.border
    property color foregroundColor: AppTheme.secondaryText
    property int textVariant: AppTextVariant.Label

    readonly property string trimmedUrl: imageUrl.trim()
    readonly property bool showsInitial: (trimmedUrl.length === 0 && localImagePath.length === 0)
                                         || image.status === RoundedImage.Error

    implicitWidth: size
    implicitHeight: size
    width: size
    height: size

    RoundedImage {
        id: image
        anchors.fill: parent
        radius: root.radius
        source: root.trimmedUrl
        localFile: root.localImagePath
        color: root.showsInitial ? root.backgroundColor : "transparent"
    }

    AppText {
        objectName: "avatarInitial"
        anchors.centerIn: parent
        visible: root.showsInitial
        text: AvatarInitial.initialOf(root.displayName)
        variant: root.textVariant
        textColor: root.foregroundColor
        wrapMode: Text.NoWrap
    }
}
