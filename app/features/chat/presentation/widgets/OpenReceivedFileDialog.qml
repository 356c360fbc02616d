import QtQuick
import QtQuick.Layouts
import Varmesh.L10n
import Varmesh.Theme
import Varmesh.Widgets

// Asks before a received file that runs rather than shows goes to its default application.
// Answers true only through "Open"; any other way of closing answers nothing.
AppDialog {
    id: dialog

    property string fileName: ""

    titleText: AppTexts.texts.text("chatOpenRunnableTitle")

    AppText {
        objectName: "openRunnableText"
        // The body is a column layout, which sizes its children: it wraps at the dialog's width.
        Layout.fillWidth: true
        text: AppTexts.texts.text("chatOpenRunnableText").arg(dialog.fileName)
        variant: AppTextVariant.Body
        wrapMode: Text.Wrap
    }

    actions: [
        AppButton {
            objectName: "openRunnableCancelButton"
            variant: AppButtonVariant.Text
            label: AppTexts.texts.text("chatOpenRunnableCancel")
            pressAction: () => dialog.closeWith(false)
        },
        AppButton {
            objectName: "openRunnableConfirmButton"
            variant: AppButtonVariant.Text
            child: Component {
                AppText {
                    text: AppTexts.texts.text("chatOpenRunnableOpen")
                    textColor: AppTheme.error
                }
            }
            pressAction: () => dialog.closeWith(true)
        }
    ]
}
