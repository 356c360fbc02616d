import QtQuick
import Varmesh.Theme

// The dashed line between a message's text and its translation: dashes of 4 by 1.5 with gaps of
// 3, as many as fit, 8 above and below.
Item {
    id: divider

    implicitHeight: 17.5

    Row {
        y: 8
        spacing: 3

        Repeater {
            model: Math.floor(divider.width / 7)

            Rectangle {
                width: 4
                height: 1.5
                color: AppTheme.ink
                opacity: 0.08
            }
        }
    }
}
