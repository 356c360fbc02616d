import QtQuick
import QtQuick.Layouts
import Varmesh.Theme
import Varmesh.Widgets

// A settings card: an optional small grey caption above a white rounded card whose rows stand
// one below the other.
ColumnLayout {
    id: section

    property string title: ""
    default property alias rows: card.data

    spacing: 6

    AppText {
        visible: section.title.length > 0
        Layout.leftMargin: 4
        text: section.title
        variant: AppTextVariant.Caption
        textColor: AppTheme.tertiaryText
        textStyle: ({ weight: Font.DemiBold })
    }

    Rectangle {
        Layout.fillWidth: true
        implicitHeight: card.implicitHeight
        radius: 12
        color: AppTheme.white
        clip: true

        ColumnLayout {
            id: card

            width: parent.width
            spacing: 0
        }
    }
}
