import QtQuick
import QtQuick.Controls.Material
import Varmesh.App
import Varmesh.Notifications
import Varmesh.AppUpdate
import Varmesh.CaptchaView
import Varmesh.Privacy
import Varmesh.Router
import Varmesh.Theme
import Varmesh.Widgets

// The root of the view tree: the loading view until the session and the privacy consent are
// known, the consent screen while the current policy is not accepted, else the routed
// application inside the automatic update check. Until the routed application is shown, pages
// opened from outside the view tree go on a navigator of their own above the rest; then the
// router's root navigator takes them. A captcha verification, whichever flow asks for it, shows
// its page over everything; message banners lie over the top of the window.
Rectangle {
    id: root

    color: AppTheme.pageBackground
    Material.theme: Material.Light
    Material.foreground: AppTheme.ink
    Material.background: AppTheme.pageBackground

    VarmeshAppState {
        id: app
    }

    Binding {
        target: root.Window.window
        when: root.Window.window !== null
        property: "title"
        value: app.title
    }

    Connections {
        target: root.Window.window

        function onFrameSwapped() {
            app.frameRendered()
        }
    }

    Loader {
        id: content
        objectName: "rootContent"
        anchors.fill: parent
        sourceComponent: app.content === VarmeshAppState.Loading ? loadingView
                       : app.content === VarmeshAppState.Consent ? consentView
                       : applicationView
    }

    Component {
        id: loadingView
        AppLoadingView {
            label: app.title
        }
    }

    Component {
        id: consentView
        // A stack of its own whose only page is the consent screen.
        StackView {
            initialItem: FirstLaunchPrivacyDialog {}
        }
    }

    Component {
        id: applicationView
        AppUpdateGate {
            // Stands in while the router has no page yet.
            AppLoadingView {
                anchors.fill: parent
                label: app.title
                visible: router.depth === 0
            }

            RouterView {
                id: router
                objectName: "routerView"
                anchors.fill: parent
            }
        }
    }

    // Its first item is an empty base, so the last page pushed can always be popped.
    StackView {
        id: rootNavigator
        objectName: "rootNavigator"
        anchors.fill: parent
        visible: depth > 1
        initialItem: Item {}

        function pushPage(page, properties) {
            push(page, properties)
        }

        Component.onCompleted: RootNavigator.navigator = rootNavigator
    }

    CaptchaOverlay {}

    NotificationBannerOverlay {}

    // Takes the pages from outside back when the router's navigator goes away.
    Connections {
        target: RootNavigator

        function onNavigatorChanged() {
            if (RootNavigator.navigator === null)
                RootNavigator.navigator = rootNavigator
        }
    }
}
