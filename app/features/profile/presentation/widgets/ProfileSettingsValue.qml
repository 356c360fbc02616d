import QtQuick
import QtQuick.Layouts
import Varmesh.Theme
import Varmesh.Widgets

// A tile's current value in the hint style, then a chevron.
RowLayout {
    property alias text: value.text

    spacing: 4

    AppText {
        id: value

        variant: AppTextVariant.Hint
        textStyle: ({pixelSize: 13})
    }

    Image {
        Layout.preferredWidth: 18
        Layout.preferredHeight: 18
        sourceSize: Qt.size(18, 18)
        source: "qrc:/assets/icons/profile/chevron_right.svg"
        opacity: 0.4
    }
}
