import QtQuick
import Varmesh.Router

// The routed application: the root navigator's pages. It is the root navigator of the window:
// pages opened from outside the view tree come in through pushPage.
NavigatorStackView {
    id: root

    navigator: AppRouter.rootNavigator

    function pushPage(page, properties) {
        AppRouter.pushPage(page, properties)
    }

    onPoppedTo: depth => AppRouter.rootPoppedTo(depth)

    Component.onCompleted: RootNavigator.navigator = root
    Component.onDestruction: {
        if (RootNavigator.navigator === root)
            RootNavigator.navigator = null
    }
}
