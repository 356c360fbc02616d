import QtQuick
import Varmesh.Theme
import Varmesh.Widgets

// The highlight of a message brought into view, fading in and out over 220 ms: a soft amber glow
// and a 2 wide amber border just around the bubble, following its corners (`radius`, and 4 at the
// bottom on the avatar's side when `avatarCorner`). It lies under the bubble and is built only
// while it shows.
Item {
    id: frame

    property real radius: 14
    property bool isSelf: false
    property bool avatarCorner: true
    property bool shown: false

    anchors.fill: parent
    z: -1

    // Set by the glow and the border themselves while any of them shows, so that whether they
    // are made does not depend on what was made.
    property bool glowShows: false
    property bool borderShows: false

    Loader {
        anchors.fill: parent
        active: frame.shown || frame.glowShows
        sourceComponent: SoftShadow {
            radius: frame.radius
            blur: 10
            offsetY: 0
            color: Qt.rgba(AppTheme.messageHighlight.r, AppTheme.messageHighlight.g,
                           AppTheme.messageHighlight.b, 0.25)
            opacity: 0
            Component.onCompleted: opacity = Qt.binding(() => frame.shown ? 1 : 0)
            onOpacityChanged: frame.glowShows = opacity > 0
            Behavior on opacity {
                NumberAnimation {
                    duration: 220
                }
            }
        }
    }

    Loader {
        anchors.fill: parent
        anchors.margins: -2
        active: frame.shown || frame.borderShows
        sourceComponent: RoundedImage {
            objectName: "highlightBorder"
            radius: frame.radius + 2
            bottomLeftRadius: frame.avatarCorner && !frame.isSelf ? 6 : -1
            bottomRightRadius: frame.avatarCorner && frame.isSelf ? 6 : -1
            borderWidth: 2
            borderColor: AppTheme.messageHighlight
            opacity: 0
            Component.onCompleted: opacity = Qt.binding(() => frame.shown ? 1 : 0)
            onOpacityChanged: frame.borderShows = opacity > 0
            Behavior on opacity {
                NumberAnimation {
                    duration: 220
                }
            }
        }
    }
}
