import QtQuick
import Varmesh.Theme

// What AppToast shows: the type's icon and the message (at most three lines) on a dark rounded
// box, centred in the area it was put in, 48 from its sides and at most 280 wide. It fades in
// over 180 ms and, when told, out over 220 ms; it takes no pointer input.
Item {
    id: root

    required property int toastType
    required property string message

    signal fadedOut

    function fadeOut() {
        fadeIn.stop()
        fadeOutAnimation.start()
    }

    readonly property real maxBoxWidth: Math.max(0, Math.min(280, (parent ? parent.width : 280) - 96))
    readonly property real maxTextWidth: Math.max(0, maxBoxWidth - 40 - 20 - 8)
    readonly property var easeOut: [0.0, 0.0, 0.58, 1.0, 1.0, 1.0]

    anchors.centerIn: parent
    width: box.width
    height: box.height
    opacity: 0

    NumberAnimation {
        id: fadeIn
        target: root
        property: "opacity"
        to: 1
        duration: 180
        easing.type: Easing.Bezier
        easing.bezierCurve: root.easeOut
        running: true
    }

    SequentialAnimation {
        id: fadeOutAnimation
        NumberAnimation {
            target: root
            property: "opacity"
            to: 0
            duration: 220
            easing.type: Easing.Bezier
            easing.bezierCurve: root.easeOut
        }
        ScriptAction {
            script: root.fadedOut()
        }
    }

    SoftShadow {
        anchors.fill: box
        radius: box.radius
        blur: 16
        offsetY: 6
        color: Qt.rgba(AppTheme.ink.r, AppTheme.ink.g, AppTheme.ink.b, 0.18)
    }

    Rectangle {
        id: box
        objectName: "toastBox"
        width: row.width + 40
        height: row.height + 28
        radius: 12
        color: Qt.rgba(AppTheme.ink.r, AppTheme.ink.g, AppTheme.ink.b, 0.88)

        Row {
            id: row
            anchors.centerIn: parent
            spacing: 8

            Image {
                objectName: "toastIcon"
                anchors.verticalCenter: parent.verticalCenter
                width: 20
                height: 20
                sourceSize.width: 40
                sourceSize.height: 40
                source: root.toastType === AppToast.Success ? "qrc:/assets/icons/toast/success.svg"
                      : root.toastType === AppToast.Error ? "qrc:/assets/icons/toast/error.svg"
                      : "qrc:/assets/icons/toast/info.svg"
            }

            AppText {
                id: messageText
                objectName: "toastMessage"
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(implicitWidth, root.maxTextWidth)
                text: root.message
                variant: AppTextVariant.Label
                textColor: AppTheme.white
                horizontalAlignment: Text.AlignHCenter
                maxLines: 3
                overflow: Text.ElideRight
            }
        }
    }
}
