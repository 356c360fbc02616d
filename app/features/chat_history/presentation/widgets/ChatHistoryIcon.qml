import QtQuick
import QtQuick.Controls.impl
import Varmesh.Theme

// One of the history pages' icons by name, tinted.
IconImage {
    property string iconName: ""
    property int size: 22

    source: iconName.length > 0 ? "qrc:/assets/icons/chat_history/" + iconName + ".svg" : ""
    sourceSize: Qt.size(size, size)
    width: size
    height: size
    color: AppTheme.tertiaryText
}
