import QtQuick
import QtQuick.Controls.Material

// The ground of a pressable control while it is hovered, focused, highlighted or pressed, in
// Material's ripple colour. Material's ripple is not clipped by Qt Quick's software renderer: its
// disk spills over the neighbours and stays while the pointer rests on the control.
Rectangle {
    required property Item control

    readonly property bool lit: control.enabled &&
                                (control.hovered || control.visualFocus || control.highlighted === true)

    color: !control.enabled ? "transparent"
                            : control.down ? Qt.rgba(control.Material.rippleColor.r,
                                                     control.Material.rippleColor.g,
                                                     control.Material.rippleColor.b,
                                                     Math.min(1, control.Material.rippleColor.a * 2))
                                           : lit ? control.Material.rippleColor : "transparent"
}
