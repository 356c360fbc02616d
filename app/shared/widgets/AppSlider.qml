import QtQuick
import QtQuick.Controls.Material

// A slider whose handle's halo is a plain disk. Material's ripple there is drawn by Qt Quick's
// software renderer at the window's corner instead.
Slider {
    id: control

    handle: Item {
        implicitWidth: 13
        implicitHeight: 13
        x: control.leftPadding + (control.horizontal ? control.visualPosition * (control.availableWidth - width)
                                                     : (control.availableWidth - width) / 2)
        y: control.topPadding + (control.horizontal ? (control.availableHeight - height) / 2
                                                    : control.visualPosition * (control.availableHeight - height))

        Rectangle {
            width: 22
            height: 22
            radius: width / 2
            x: (parent.width - width) / 2
            y: (parent.height - height) / 2
            visible: control.enabled && (control.pressed || control.visualFocus || control.hovered)
            color: control.Material.highlightedRippleColor
        }

        Rectangle {
            width: parent.width
            height: parent.height
            radius: width / 2
            scale: control.pressed ? 1.5 : 1
            color: control.enabled ? control.Material.accentColor
                                   : control.Material.sliderDisabledColor

            Behavior on scale {
                NumberAnimation {
                    duration: 250
                }
            }
        }
    }
}
