import QtQuick
import QtQuick.Controls.Material

// A switch whose knob every renderer draws. Material's knob is a layer with a shader shadow,
// which Qt Quick's software renderer leaves out, knob and all; here the knob's shadow is a soft
// ring and the pointer's ground a plain disk.
Switch {
    id: control

    indicator: Item {
        readonly property Item handle: knob

        implicitWidth: 38
        implicitHeight: 32
        x: control.text ? (control.mirrored ? control.width - width - control.rightPadding
                                            : control.leftPadding)
                        : control.leftPadding + (control.availableWidth - width) / 2
        y: control.topPadding + (control.availableHeight - height) / 2

        Rectangle {
            width: parent.width
            height: 14
            radius: height / 2
            y: (parent.height - height) / 2
            color: !control.enabled ? control.Material.switchDisabledTrackColor
                                    : control.checked ? control.Material.switchCheckedTrackColor
                                                      : control.Material.switchUncheckedTrackColor
        }

        Rectangle {
            width: 28
            height: 28
            radius: width / 2
            x: knob.x + (knob.width - width) / 2
            y: knob.y + (knob.height - height) / 2
            visible: control.enabled && (control.hovered || control.down || control.visualFocus)
            color: control.checked ? control.Material.highlightedRippleColor
                                   : control.Material.rippleColor
        }

        Rectangle {
            id: knob

            x: Math.max(0, Math.min(parent.width - width,
                                    control.visualPosition * parent.width - width / 2))
            y: (parent.height - height) / 2
            width: 20
            height: 20
            radius: width / 2
            color: !control.enabled ? control.Material.switchDisabledHandleColor
                                    : control.checked ? control.Material.switchCheckedHandleColor
                                                      : control.Material.switchUncheckedHandleColor

            Behavior on x {
                enabled: !control.pressed
                SmoothedAnimation {
                    duration: 300
                }
            }

            SoftShadow {
                z: -1
                anchors.fill: parent
                radius: parent.radius
                blur: 3
                offsetY: 1
                color: "#3D000000"
            }
        }
    }
}
