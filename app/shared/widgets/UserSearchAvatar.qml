import QtQuick
import Varmesh.Theme
import Varmesh.Widgets

// The avatar of a found user: the image at `avatarUrl` (trimmed) covering the rounded square,
// else, and when the image fails, the initials in bold white on `groundColor` (the user's
// palette colour) at `fontSize`, or at 0.38 of the size without one.
Item {
    id: root

    property string avatarUrl: ""
    property string initials: ""
    property color groundColor: AppTheme.brand
    property real size: 50
    property real radius: 12
    property real fontSize: 0

    readonly property string trimmedUrl: avatarUrl.trim()
    readonly property bool showsInitials: trimmedUrl.length === 0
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
        color: root.showsInitials ? root.groundColor : "transparent"
    }

    AppText {
        objectName: "userSearchInitials"
        anchors.centerIn: parent
        visible: root.showsInitials
        text: root.initials
        textStyle: ({ pixelSize: root.fontSize > 0 ? root.fontSize : Math.round(root.size * 0.38),
                      weight: Font.Bold, color: AppTheme.white })
        wrapMode: Text.NoWrap
    }
}
