import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Varmesh.Captcha
import Varmesh.CaptchaView
import Varmesh.Theme
import Varmesh.Widgets

// The captcha service's verification page over the whole window while a verification is shown.
// The page itself is the service's; the overlay only frames it, reports what the page does to the
// presenter, and lets the user close it.
Popup {
    id: root

    readonly property var presenter: CaptchaVerificationPresenter

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: 340
    height: 330
    modal: true
    padding: 0
    closePolicy: Popup.CloseOnEscape

    Overlay.modal: Rectangle {
        color: Qt.rgba(0, 0, 0, 0.4)
    }

    background: Rectangle {
        color: AppTheme.white
        radius: 12
    }

    // Escape, or the close button, while the page is still shown: the user gave up.
    onClosed: {
        if (presenter.active)
            presenter.close()
    }

    Connections {
        target: root.presenter

        function onPageChanged() {
            if (root.presenter.active)
                root.open()
            else
                root.close()
        }
    }

    contentItem: Item {
        Loader {
            id: webView

            anchors.fill: parent
            anchors.margins: 8
            active: root.presenter.active && root.presenter.webViewComponent.toString().length > 0
            source: root.presenter.webViewComponent
            onStatusChanged: {
                if (status === Loader.Error)
                    root.presenter.pageFailed("the web view cannot be created")
            }
            onLoaded: {
                item.scriptsEnabled = true
                item.zoomEnabled = false
                item.backgroundColor = AppTheme.white
                item.url = root.presenter.pageUrl
            }
        }

        Connections {
            target: webView.item
            ignoreUnknownSignals: true

            function onPageStarted(url) {
                root.presenter.pageStarted(url)
            }

            function onPageFinished(url) {
                root.presenter.pageFinished(url)
            }

            function onResourceError(description) {
                root.presenter.pageFailed(description)
            }
        }

        AppToolButton {
            anchors.top: parent.top
            anchors.right: parent.right
            text: "\u2715"
            font.pixelSize: 16
            Material.foreground: AppTheme.secondaryText
            onClicked: root.close()
        }
    }
}
