import QtQuick
import QtQuick.Controls.impl
import Varmesh.L10n
import Varmesh.Theme
import Varmesh.Widgets

// What the detail pane shows while its stack is empty.
Rectangle {
    objectName: "detailPaneEmptyState"
    color: AppTheme.surface

    Column {
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 420)
        spacing: 12

        IconImage {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 56
            height: 56
            sourceSize: Qt.size(56, 56)
            source: "qrc:/assets/icons/common/chat_bubble.svg"
            color: AppTheme.tertiaryText
        }

        AppText {
            width: parent.width
            textAlign: Text.AlignHCenter
            text: AppTexts.texts.text("detailPaneEmptyTitle")
            variant: AppTextVariant.Subtitle
        }

        AppText {
            width: parent.width
            textAlign: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: AppTexts.texts.text("detailPaneEmptyHint")
            variant: AppTextVariant.Hint
        }
    }
}
