import QtQuick
import QtQuick.Controls.impl
import Varmesh.Theme

// One of the profile area's icons by name, tinted.
IconImage {
    property string name: ""
    property int size: 20

    source: name.length > 0 ? "qrc:/assets/icons/profile/" + name + ".svg" : ""
    sourceSize: Qt.size(size, size)
    width: size
    height: size
    color: AppTheme.secondaryText
}
