import QtQuick
import QtQuick.Controls.Material
import QtQuick.Controls.Material.impl

// A check box whose pointer ground is a plain disk around the box. Material's ripple there is
// drawn by Qt Quick's software renderer at the window's corner instead.
CheckBox {
    id: control

    indicator: CheckIndicator {
        x: control.text ? (control.mirrored ? control.width - width - control.rightPadding
                                            : control.leftPadding)
                        : control.leftPadding + (control.availableWidth - width) / 2
        y: control.topPadding + (control.availableHeight - height) / 2
        control: control

        Rectangle {
            z: -1
            width: 28
            height: 28
            radius: width / 2
            x: (parent.width - width) / 2
            y: (parent.height - height) / 2
            visible: control.enabled && (control.down || control.visualFocus || control.hovered)
            color: control.checked ? control.Material.highlightedRippleColor
                                   : control.Material.rippleColor
        }
    }
}
