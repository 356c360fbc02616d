import QtQuick
import QtQuick.Controls.Material
import Varmesh.Theme

// The full-window page shown while start-up state is read: a spinner and, 16 below it, the
// brand label.
Rectangle {
    id: root

    property string label: ""

    color: AppTheme.pageBackground

    Column {
        anchors.centerIn: parent
        spacing: 16

        BusyIndicator {
            anchors.horizontalCenter: parent.horizontalCenter
            running: root.visible
            Material.accent: AppTheme.brand
        }

        AppText {
            objectName: "loadingLabel"
            anchors.horizontalCenter: parent.horizontalCenter
            text: root.label
            variant: AppTextVariant.Brand
        }
    }
}
