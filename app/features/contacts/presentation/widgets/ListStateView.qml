import QtQuick
import QtQuick.Controls.Material
import QtQuick.Controls.impl
import QtQuick.Layouts
import Varmesh.L10n
import Varmesh.Theme
import Varmesh.Widgets

// The centred views of a list page that shows no rows: a progress indicator while it loads; an
// error text with a Retry button; or an empty view of a grey icon, a text and an optional
// action button.
Item {
    id: root

    // "loading", "error" or "empty".
    property string mode: "loading"
    property string errorText: ""
    property string retryLabel: ""
    property var retryAction: null
    property string emptyIcon: ""
    property string emptyText: ""
    property string emptyActionLabel: ""
    property var emptyAction: null

    BusyIndicator {
        objectName: "listLoading"
        anchors.centerIn: parent
        visible: root.mode === "loading"
        running: visible
    }

    ColumnLayout {
        objectName: "listError"
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 420)
        visible: root.mode === "error"
        spacing: 16

        AppText {
            objectName: "listErrorText"
            Layout.fillWidth: true
            text: root.errorText
            variant: AppTextVariant.Body
            horizontalAlignment: Text.AlignHCenter
        }

        AppButton {
            objectName: "retryButton"
            Layout.alignment: Qt.AlignHCenter
            variant: AppButtonVariant.Secondary
            label: root.retryLabel
            pressAction: root.retryAction
        }
    }

    ColumnLayout {
        objectName: "listEmpty"
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 420)
        visible: root.mode === "empty"
        spacing: 16

        IconImage {
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredWidth: 64
            Layout.preferredHeight: 64
            sourceSize: Qt.size(64, 64)
            source: root.emptyIcon
            color: AppTheme.tertiaryText
        }

        AppText {
            objectName: "listEmptyText"
            Layout.fillWidth: true
            text: root.emptyText
            variant: AppTextVariant.Body
            textColor: AppTheme.secondaryText
            horizontalAlignment: Text.AlignHCenter
        }

        AppButton {
            objectName: "emptyActionButton"
            Layout.alignment: Qt.AlignHCenter
            visible: root.emptyActionLabel.length > 0
            variant: AppButtonVariant.Primary
            label: root.emptyActionLabel
            pressAction: root.emptyAction
        }
    }
}
