import QtQuick
import QtQuick.Controls.Material
import Varmesh.Theme
import Varmesh.Widgets

// The chat of one conversation as far as it exists: a routed page with the back control and the
// conversation's name.
Page {
    id: page
    objectName: "chatPage"

    required property var target
    property bool embedded: false

    readonly property string conversationTitle: target.title.length > 0 ? target.title : target.id

    background: Rectangle {
        color: AppTheme.pageBackground
    }

    header: Rectangle {
        implicitHeight: 56
        color: AppTheme.pageBackground

        AppButton {
            objectName: "backButton"
            visible: !page.embedded
            anchors.left: parent.left
            anchors.leftMargin: 4
            anchors.verticalCenter: parent.verticalCenter
            variant: AppButtonVariant.Icon
            icon.source: "qrc:/assets/icons/common/arrow_back.svg"
            pressAction: () => {
                if (page.StackView.view)
                    page.StackView.view.pop()
            }
        }

        AppText {
            objectName: "chatTitle"
            anchors.centerIn: parent
            width: Math.min(implicitWidth, parent.width - 2 * 56)
            text: page.conversationTitle
            variant: AppTextVariant.AppBar
            maxLines: 1
            overflow: Text.ElideRight
        }
    }
}
