import QtQuick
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

        // The program's own spinner turns one drawn arc; the toolkit's indicator paints a new
        // image every frame, which delayed the first frame by about 50 ms on a software renderer.
        AppSpinner {
            anchors.horizontalCenter: parent.horizontalCenter
            size: 36
            strokeWidth: 4
        }

        AppText {
            objectName: "loadingLabel"
            anchors.horizontalCenter: parent.horizontalCenter
            text: root.label
            variant: AppTextVariant.Brand
        }
    }
}
