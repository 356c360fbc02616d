import QtQuick
import Varmesh.Theme

// The crop frame over the viewport: a white outline and the guide lines at thirds. It takes no
// pointer input.
Item {
    id: frame

    Rectangle {
        anchors.fill: parent
        color: "transparent"
        border.width: 1.5
        border.color: Qt.rgba(1, 1, 1, 0.9)
    }

    Repeater {
        model: 2

        Rectangle {
            required property int index
            x: frame.width * (index + 1) / 3 - width / 2
            width: 0.8
            height: frame.height
            color: Qt.rgba(1, 1, 1, 0.4)
        }
    }

    Repeater {
        model: 2

        Rectangle {
            required property int index
            y: frame.height * (index + 1) / 3 - height / 2
            width: frame.width
            height: 0.8
            color: Qt.rgba(1, 1, 1, 0.4)
        }
    }
}
