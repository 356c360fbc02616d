import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Varmesh.AppUpdate
import Varmesh.L10n
import Varmesh.Theme
import Varmesh.Widgets

// Offers a release: its version, the notice of a forced update, the release notes in the
// interface language and the store error. A forced update has only Update now and cannot be
// dismissed; otherwise Skip this version and Later come first, and a click outside or Escape
// closes it while nothing is running.
AppDialog {
    id: dialog

    required property AppUpdateDialogState dialogState

    readonly property string notes: dialogState.notesFor(AppTexts.language)

    closePolicy: dialogState.dismissible ? (Popup.CloseOnEscape | Popup.CloseOnPressOutside)
                                         : Popup.NoAutoClose
    titleText: AppTexts.texts.text(dialogState.forced ? "appUpdateTitleForced"
                                                      : "appUpdateTitleOptional")
    onClosed: dialogState.dialogClosed()

    Connections {
        target: dialog.dialogState
        function onCloseRequested() {
            dialog.close()
        }
    }

    AppText {
        objectName: "versionLine"
        Layout.fillWidth: true
        text: AppTexts.texts.text("appUpdateVersion").arg(dialog.dialogState.version)
        variant: AppTextVariant.Label
        textColor: AppTheme.ink
    }

    AppText {
        objectName: "forcedNotice"
        Layout.fillWidth: true
        visible: dialog.dialogState.forced
        text: AppTexts.texts.text("appUpdateForcedNotice")
        variant: AppTextVariant.Label
        textColor: AppTheme.error
        textStyle: ({ weight: Font.Normal })
    }

    AppText {
        objectName: "releaseNotes"
        Layout.fillWidth: true
        visible: dialog.notes.length > 0
        text: dialog.notes
        variant: AppTextVariant.Label
        textStyle: ({ weight: Font.Normal })
    }

    AppText {
        objectName: "storeError"
        Layout.fillWidth: true
        visible: dialog.dialogState.errorKey.length > 0
        text: AppTexts.texts.text(dialog.dialogState.errorKey)
        variant: AppTextVariant.Label
        textColor: AppTheme.error
        textStyle: ({ weight: Font.Normal })
    }

    actions: [
        AppButton {
            objectName: "skipButton"
            visible: !dialog.dialogState.forced
            variant: AppButtonVariant.Text
            label: AppTexts.texts.text("appUpdateSkip")
            pressAction: dialog.dialogState.busy ? null : () => dialog.dialogState.skip()
        },
        AppButton {
            objectName: "laterButton"
            visible: !dialog.dialogState.forced
            variant: AppButtonVariant.Text
            label: AppTexts.texts.text("appUpdateLater")
            pressAction: dialog.dialogState.busy ? null : () => dialog.dialogState.later()
        },
        AppButton {
            objectName: "updateNowButton"
            variant: AppButtonVariant.Primary
            label: AppTexts.texts.text("appUpdateNow")
            pressAction: dialog.dialogState.busy ? null : () => dialog.dialogState.updateNow()
        }
    ]
}
