import QtQuick
import Varmesh.L10n
import Varmesh.Theme
import Varmesh.Widgets

// What a history list shows while it has no rows: a spinner, the error with Retry, or the empty
// text.
Item {
    id: states

    property bool loading: false
    property bool failed: false
    property bool empty: false
    property string errorText: ""

    signal retryRequested()

    AppSpinner {
        objectName: "loadingIndicator"
        anchors.centerIn: parent
        size: 28
        visible: states.loading
    }

    Column {
        objectName: "errorView"
        anchors.centerIn: parent
        width: parent.width - 48
        spacing: 16
        visible: states.failed

        AppText {
            objectName: "errorText"
            width: parent.width
            textAlign: Text.AlignHCenter
            text: states.errorText
            variant: AppTextVariant.Hint
        }

        AppButton {
            objectName: "retryButton"
            anchors.horizontalCenter: parent.horizontalCenter
            variant: AppButtonVariant.Secondary
            label: AppTexts.texts.text("historyRetry")
            pressAction: () => states.retryRequested()
        }
    }

    AppText {
        objectName: "emptyView"
        anchors.centerIn: parent
        width: parent.width - 48
        visible: states.empty
        textAlign: Text.AlignHCenter
        text: AppTexts.texts.text("historyNoResults")
        variant: AppTextVariant.Hint
    }
}
