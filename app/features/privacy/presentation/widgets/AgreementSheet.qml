import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Varmesh.Legal
import Varmesh.Theme
import Varmesh.Widgets

// An agreement document in a white sheet from the bottom edge, 85 % of the window high: a top
// bar with the document's title and a close cross on the leading side, the web view below
// (page scripts on, zoom allowed). A drag does not close it.
Popup {
    id: sheet

    property string url: ""
    property string title: ""

    parent: Overlay.overlay
    modal: true
    width: parent ? parent.width : 0
    height: parent ? parent.height * 0.85 : 0
    y: parent ? parent.height - height : 0
    padding: 0
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    enter: Transition {
        NumberAnimation {
            property: "y"
            from: sheet.parent ? sheet.parent.height : 0
            to: sheet.parent ? sheet.parent.height - sheet.height : 0
            duration: 250
            easing.type: Easing.OutCubic
        }
    }

    onClosed: destroy()

    background: Rectangle {
        color: "white"
        radius: 16

        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: parent.radius
            color: parent.color
        }
    }

    contentItem: Item {
        Item {
            id: topBar
            anchors.left: parent.left
            anchors.right: parent.right
            height: 56

            AppButton {
                objectName: "closeButton"
                anchors.left: parent.left
                anchors.leftMargin: 4
                anchors.verticalCenter: parent.verticalCenter
                variant: AppButtonVariant.Icon
                icon.source: "qrc:/assets/icons/common/close.svg"
                pressAction: () => sheet.close()
            }

            AppText {
                objectName: "sheetTitle"
                anchors.centerIn: parent
                width: Math.min(implicitWidth, parent.width - 2 * 56)
                text: sheet.title
                variant: AppTextVariant.AppBar
                maxLines: 1
                overflow: Text.ElideRight
            }
        }

        Loader {
            objectName: "webView"
            anchors.top: topBar.bottom
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            clip: true
            Component.onCompleted: setSource(WebViewSource.component, {
                url: sheet.url,
                scriptsEnabled: true,
                zoomEnabled: true,
                backgroundColor: "white"
            })
        }
    }
}
