import QtQuick
import QtQuick.Controls.Material
import Varmesh.L10n
import Varmesh.Theme
import Varmesh.Widgets

// The friend requests page until its list is built: the back control, the title, and a line
// that says the list comes later.
Page {
    id: page
    objectName: "friendRequestsPage"

    background: Rectangle {
        color: AppTheme.pageBackground
    }

    header: Rectangle {
        implicitHeight: 56
        color: AppTheme.pageBackground

        AppButton {
            objectName: "backButton"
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
            anchors.centerIn: parent
            text: AppTexts.texts.text("friendRequests")
            variant: AppTextVariant.AppBar
        }
    }

    AppText {
        objectName: "friendRequestsLater"
        anchors.centerIn: parent
        width: parent.width - 48
        textAlign: Text.AlignHCenter
        wrapMode: Text.Wrap
        text: AppTexts.texts.text("friendRequestsPageLater")
        variant: AppTextVariant.Body
    }
}
