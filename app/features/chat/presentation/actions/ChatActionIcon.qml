import QtQuick
import QtQuick.Controls.impl
import Varmesh.Theme

// One of the message actions' icons by name, tinted.
IconImage {
    property string iconName: ""
    property int size: 18

    source: iconName.length > 0 ? "qrc:/assets/icons/chat_actions/" + iconName + ".svg" : ""
    sourceSize: Qt.size(size, size)
    width: size
    height: size
    color: AppTheme.white
}
