import QtQuick
import QtQuick.Layouts
import Varmesh.Theme
import Varmesh.Widgets

// The app bar of the contacts pages: a back arrow when `showsBack`, the title in the middle and
// the page's actions at the end.
Rectangle {
    id: bar

    property bool showsBack: false
    property var backAction: null
    property string titleText: ""
    default property alias actions: actionRow.data

    implicitHeight: 56
    color: AppTheme.pageBackground

    AppButton {
        id: back
        objectName: "backButton"
        anchors.left: parent.left
        anchors.leftMargin: 4
        anchors.verticalCenter: parent.verticalCenter
        visible: bar.showsBack
        variant: AppButtonVariant.Icon
        icon.source: "qrc:/assets/icons/common/arrow_back.svg"
        pressAction: bar.backAction
    }

    AppText {
        objectName: "appBarTitle"
        anchors.centerIn: parent
        width: Math.min(implicitWidth, parent.width - 2 * Math.max(actionRow.width, 56) - 16)
        text: bar.titleText
        variant: AppTextVariant.AppBar
        maxLines: 1
        overflow: Text.ElideRight
        horizontalAlignment: Text.AlignHCenter
    }

    RowLayout {
        id: actionRow
        anchors.right: parent.right
        anchors.rightMargin: 4
        anchors.verticalCenter: parent.verticalCenter
        spacing: 0
    }
}
