import QtQuick
import Varmesh.Theme
import Varmesh.Widgets

// A history page's bar, 48 high: the back arrow, the centred title and a space as wide as the
// arrow on the right.
Rectangle {
    id: bar

    property string title: ""

    signal backRequested()

    implicitHeight: 48
    color: AppTheme.white

    AppButton {
        id: backButton
        objectName: "backButton"
        anchors.left: parent.left
        anchors.leftMargin: 4
        anchors.verticalCenter: parent.verticalCenter
        variant: AppButtonVariant.Icon
        icon.source: "qrc:/assets/icons/common/arrow_back.svg"
        pressAction: () => bar.backRequested()
    }

    AppText {
        objectName: "pageTitle"
        anchors.centerIn: parent
        width: Math.min(implicitWidth, parent.width - 2 * (backButton.width + 8))
        text: bar.title
        variant: AppTextVariant.AppBar
        maxLines: 1
        overflow: Text.ElideRight
        wrapMode: Text.NoWrap
    }

    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        color: AppTheme.border
    }
}
