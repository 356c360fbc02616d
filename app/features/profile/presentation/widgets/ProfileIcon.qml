import QtQuick
import QtQuick.Controls.impl
import Varmesh.Theme

// One of the profile area's icons by name, tinted.
IconImage {
    property string iconName: ""
    property int size: 20

    source: iconName.length > 0 ? "qrc:/assets/icons/profile/" + iconName + ".svg" : ""
    sourceSize: Qt.size(size, size)
    width: size
    height: size
    color: AppTheme.secondaryText
}
