import QtQuick
import Varmesh.Favorites
import Varmesh.Theme
import Varmesh.Widgets

// The 44 × 44 picture in front of a favourite: an image favourite's picture when it has an
// address, else (and when the picture fails) a grey box with the kind's icon.
Item {
    id: root

    property string kind: "text"
    property url thumbnailUrl: ""

    readonly property bool showsIcon: thumbnailUrl.toString().length === 0
                                      || picture.status === RoundedImage.Error

    implicitWidth: 44
    implicitHeight: 44

    RoundedImage {
        id: picture
        objectName: "leadingPicture"
        anchors.fill: parent
        radius: 8
        source: root.thumbnailUrl
        color: root.showsIcon ? AppTheme.secondaryContainer : "transparent"
    }

    FavoriteIcon {
        objectName: "leadingIcon"
        anchors.centerIn: parent
        visible: root.showsIcon
        iconName: root.kind === "image" || root.kind === "file" || root.kind === "note"
                  ? root.kind : "text"
    }
}
