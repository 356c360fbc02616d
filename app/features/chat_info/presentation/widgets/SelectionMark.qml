import QtQuick
import QtQuick.Controls.impl
import Varmesh.Theme

// A row's pick mark: a filled check circle in the accent when picked, else an empty grey circle.
IconImage {
    property bool picked: false

    width: 24
    height: 24
    source: picked ? "qrc:/assets/icons/chat_info/check_circle.svg"
                   : "qrc:/assets/icons/chat_info/circle.svg"
    color: picked ? AppTheme.brand : AppTheme.tertiaryText
}
