import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Varmesh.Router
import Varmesh.Theme
import Varmesh.Widgets

// The frame of the profile branch's pages: grey background, an app bar with the title and,
// when the page is not embedded, a back button; the content scrolls below.
Page {
    id: page

    property bool embedded: false
    property string titleText: ""
    default property alias content: column.data
    property real contentMaxWidth: 560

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
            visible: !page.embedded && AppRouter.canPop()
            variant: AppButtonVariant.Icon
            icon.source: "qrc:/assets/icons/common/arrow_back.svg"
            pressAction: () => AppRouter.pop()
        }

        AppText {
            anchors.centerIn: parent
            text: page.titleText
            variant: AppTextVariant.AppBar
        }
    }

    Flickable {
        id: scroller

        WheelStepScroller {
            flickable: scroller
        }

        anchors.fill: parent
        contentWidth: width
        contentHeight: column.implicitHeight + 2 * 16
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: column

            width: Math.min(scroller.width - 2 * 16, page.contentMaxWidth)
            x: (scroller.width - width) / 2
            y: 16
            spacing: 12
        }
    }
}
