import QtQuick
import QtQuick.Layouts
import Varmesh.Profile
import Varmesh.Theme
import Varmesh.Widgets

// A settings row's current value in the hint style, then the chevron.
RowLayout {
    property string value: ""

    spacing: 4

    AppText {
        text: parent.value
        variant: AppTextVariant.Hint
        textStyle: ({ size: 13 })
    }

    ProfileSettingsChevron {}
}
