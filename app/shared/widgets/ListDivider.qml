import QtQuick
import Varmesh.Theme

// The hairline between two rows of a list, starting `inset` from the left.
Rectangle {
    property real inset: 0

    anchors.left: parent.left
    anchors.leftMargin: inset
    anchors.right: parent.right
    height: 1
    color: AppTheme.border
}
