import QtQuick
import QtQuick.Controls.Material
import Varmesh.L10n
import Varmesh.Legal
import Varmesh.Theme
import Varmesh.Widgets

// A web document as a full page: an app bar with the back button and the title of `titleKey`,
// and the web view below it with a spinner over it until the first page has finished loading.
Page {
    id: page

    property string url: ""
    property string titleKey: ""

    WebViewPageState {
        id: pageState
    }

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
            variant: AppButtonVariant.Icon
            icon.source: "qrc:/assets/icons/common/arrow_back.svg"
            pressAction: () => {
                if (page.StackView.view)
                    page.StackView.view.pop()
            }
        }

        AppText {
            objectName: "pageTitle"
            anchors.centerIn: parent
            width: Math.min(implicitWidth, parent.width - 2 * 56)
            text: pageState.titleFor(page.titleKey, AppTexts.language)
            variant: AppTextVariant.AppBar
            maxLines: 1
            overflow: Text.ElideRight
        }
    }

    Loader {
        id: webView
        objectName: "webView"
        anchors.fill: parent
        Component.onCompleted: setSource(WebViewSource.component, {
            url: page.url,
            scriptsEnabled: true
        })
    }

    Connections {
        target: webView.item
        ignoreUnknownSignals: true

        function onPageStarted() {
            pageState.pageStarted()
        }

        function onPageFinished() {
            pageState.pageFinished()
        }

        function onResourceError(description) {
            pageState.resourceError(description)
        }
    }

    BusyIndicator {
        objectName: "loadingIndicator"
        anchors.centerIn: parent
        visible: pageState.loading
        running: visible
        Material.accent: AppTheme.brand
    }
}
