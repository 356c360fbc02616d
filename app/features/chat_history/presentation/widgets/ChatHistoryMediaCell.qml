import QtQuick
import Varmesh.Theme
import Varmesh.Widgets

// One square of the media grid: a spinner while its picture is looked up, the picture covering
// the square, or a placeholder (a video camera for a video, a broken picture otherwise); a video
// also shows the play mark and its duration.
Rectangle {
    id: cell

    property var cellData: ({})
    property string url: cellData.url || ""
    property bool loading: cellData.loading || false
    property bool failed: cellData.failed || false
    property bool video: cellData.video || false
    property string duration: cellData.duration || ""

    signal tapped()
    signal imageFailed()

    color: AppTheme.secondaryContainer

    AppSpinner {
        anchors.centerIn: parent
        visible: cell.loading
    }

    Image {
        id: picture
        objectName: "cellImage"
        anchors.fill: parent
        visible: !cell.loading && !cell.failed && cell.url.length > 0
        source: visible ? cell.url : ""
        fillMode: Image.PreserveAspectCrop
        asynchronous: true
        cache: true
        sourceSize: Qt.size(cell.width * 2, cell.height * 2)
        onStatusChanged: if (status === Image.Error) cell.imageFailed()
    }

    Rectangle {
        objectName: "cellPlaceholder"
        anchors.fill: parent
        visible: !cell.loading && (cell.failed || cell.url.length === 0
                                   || picture.status === Image.Error)
        color: cell.video ? Qt.rgba(0, 0, 0, 0.55) : AppTheme.secondaryContainer

        ChatHistoryIcon {
            anchors.centerIn: parent
            size: 28
            iconName: cell.video ? "videocam" : "broken_image"
            color: cell.video ? AppTheme.white : AppTheme.tertiaryText
        }
    }

    ChatHistoryIcon {
        objectName: "playMark"
        anchors.centerIn: parent
        visible: cell.video
        size: 32
        iconName: "play_arrow"
        color: AppTheme.white
    }

    AppText {
        objectName: "videoDuration"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 4
        visible: cell.video && cell.duration.length > 0
        text: cell.duration
        textStyle: ({ pixelSize: 11, color: AppTheme.white })
        maxLines: 1
        wrapMode: Text.NoWrap
    }

    MouseArea {
        anchors.fill: parent
        onClicked: cell.tapped()
    }
}
