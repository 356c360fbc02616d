import QtQuick

// A soft shadow under a rounded box, drawn as fading rings so it needs no shader: `blur` wide,
// moved down by `offsetY`, in `color` (its alpha is the shadow's strength).
Item {
    id: root

    property real radius: 12
    property real blur: 16
    property real offsetY: 6
    property color color: "#2E18181C"

    readonly property int rings: 8

    Repeater {
        model: root.rings
        delegate: Rectangle {
            required property int index
            readonly property real spread: root.blur / 2 * (index + 1) / root.rings
            x: -spread
            y: -spread + root.offsetY
            width: root.width + 2 * spread
            height: root.height + 2 * spread
            radius: root.radius + spread
            color: Qt.rgba(root.color.r, root.color.g, root.color.b,
                           root.color.a * 2 / (root.rings + 1) * (root.rings - index) / root.rings)
        }
    }
}
