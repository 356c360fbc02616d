import QtQuick
import QtQuick.Layouts
import Varmesh.L10n
import Varmesh.Theme
import Varmesh.Widgets

// A text favourite's whole content, scrolling when long, with "Cancel" to close.
AppDialog {
    id: dialog

    property string content: ""

    AppText {
        objectName: "favoriteContentText"
        Layout.fillWidth: true
        text: dialog.content
        variant: AppTextVariant.BodyLarge
        wrapMode: Text.Wrap
    }

    actions: [
        AppButton {
            objectName: "closeButton"
            variant: AppButtonVariant.Text
            label: AppTexts.texts.text("favoritesCancel")
            pressAction: () => dialog.closeWith(false)
        }
    ]
}
