import QtQuick
import QtQuick.Controls.impl
import QtQuick.Layouts
import Varmesh.L10n
import Varmesh.Learn
import Varmesh.Theme
import Varmesh.Widgets

// A centred message of the learning pages: a large grey icon, the message and, when `retryAction`
// is given, a secondary Retry button.
ColumnLayout {
    id: panel

    property url iconSource
    property string message
    property var retryAction: null

    spacing: 12

    IconImage {
        Layout.alignment: Qt.AlignHCenter
        source: panel.iconSource
        sourceSize: Qt.size(64, 64)
        color: AppTheme.tertiaryText
    }

    AppText {
        objectName: "stateMessage"
        Layout.alignment: Qt.AlignHCenter
        Layout.maximumWidth: 360
        text: panel.message
        textAlign: Text.AlignHCenter
        wrapMode: Text.Wrap
        variant: AppTextVariant.Body
    }

    AppButton {
        objectName: "retryButton"
        Layout.alignment: Qt.AlignHCenter
        visible: panel.retryAction !== null
        variant: AppButtonVariant.Secondary
        label: AppTexts.texts.text("learnRetry")
        pressAction: () => panel.retryAction()
    }
}
