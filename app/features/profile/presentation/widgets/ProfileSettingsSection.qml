import QtQuick
import QtQuick.Layouts
import Varmesh.Theme
import Varmesh.Widgets

// A settings card: the optional title as a small grey caption above a white rounded card that
// holds its rows one below the other.
ColumnLayout {
    id: root

    property string title: ""
    default property alias rows: card.data

    spacing: 8

    AppText {
        Layout.leftMargin: 4
        visible: root.title.length > 0
        text: root.title
        variant: AppTextVariant.Caption
        textStyle: ({weight: 600})
        textColor: AppTheme.secondaryText
    }

    Rectangle {
        Layout.fillWidth: true
        implicitHeight: card.implicitHeight
        radius: 12
        color: AppTheme.white

        ColumnLayout {
            id: card

            width: parent.width
            spacing: 0
        }
    }
}
