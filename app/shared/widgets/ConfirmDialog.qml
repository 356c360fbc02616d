import QtQuick
import QtQuick.Layouts
import Varmesh.Theme
import Varmesh.Widgets

// Asks before a change (to a contact, to a group): answers true only through the confirming action, false
// through Cancel and when dismissed.
AppDialog {
    id: dialog

    property string bodyText: ""
    property string cancelLabel: ""
    property string confirmLabel: ""
    property bool destructive: false

    answer: false

    AppText {
        objectName: "confirmText"
        Layout.fillWidth: true
        text: dialog.bodyText
        variant: AppTextVariant.Body
        wrapMode: Text.Wrap
    }

    actions: [
        AppButton {
            objectName: "confirmCancelButton"
            variant: AppButtonVariant.Text
            label: dialog.cancelLabel
            pressAction: () => dialog.closeWith(false)
        },
        AppButton {
            objectName: "confirmButton"
            variant: AppButtonVariant.Text
            child: Component {
                AppText {
                    text: dialog.confirmLabel
                    inheritStyle: true
                    textColor: dialog.destructive ? AppTheme.error : AppTheme.brand
                    maxLines: 1
                }
            }
            pressAction: () => dialog.closeWith(true)
        }
    ]
}
