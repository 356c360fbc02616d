import QtQuick
import Varmesh.Chat
import Varmesh.Theme

// The dashed line between a message's text and its translation: dashes of 4 by 1.5 with gaps of
// 3, as many as fit, 8 above and below.
Item {
    id: divider

    implicitHeight: 17.5

    ChatDashedLine {
        y: 8
        width: divider.width
        height: 1.5
        dashLength: 4
        gap: 3
        color: AppTheme.ink
        opacity: 0.08
    }
}
