import QtQuick
import Varmesh.Router
import Varmesh.Theme
import Varmesh.Widgets

// The signed-in window until the desktop shell takes its place: each of the four branches keeps
// its own stack, and the current one is shown.
Rectangle {
    objectName: "desktopShellPlaceholder"
    color: AppTheme.pageBackground

    AppText {
        anchors.centerIn: parent
        variant: AppTextVariant.Brand
        text: "Kestrivo"
    }

    Repeater {
        model: 4

        NavigatorStackView {
            required property int index

            anchors.fill: parent
            navigator: AppRouter.branchNavigator(index)
            visible: index === AppRouter.branchIndex
            onPoppedTo: depth => AppRouter.branchPoppedTo(index, depth)
        }
    }
}
