import QtQuick
import Varmesh.Theme
import Varmesh.Widgets

// The avatar of a contact (a Contact): its image covering the rounded square, else its initials
// in the brand colour on a light tint of it. An image that cannot be loaded leaves the tint
// without initials.
Item {
    id: root

    property var contact: null
    property real size: 48
    property real radius: 20
    property real fontSize: 14

    readonly property string imageUrl: contact && contact.avatarUrl ? contact.avatarUrl : ""

    implicitWidth: size
    implicitHeight: size
    width: size
    height: size

    RoundedImage {
        objectName: "contactAvatarImage"
        anchors.fill: parent
        radius: root.radius
        source: root.imageUrl
        color: Qt.rgba(AppTheme.brand.r, AppTheme.brand.g, AppTheme.brand.b, 26 / 255)
    }

    AppText {
        objectName: "contactAvatarInitials"
        anchors.centerIn: parent
        visible: root.imageUrl.length === 0
        text: root.contact ? root.contact.initials : "?"
        textStyle: ({ pixelSize: root.fontSize, weight: Font.DemiBold, color: AppTheme.brand })
        wrapMode: Text.NoWrap
    }
}
