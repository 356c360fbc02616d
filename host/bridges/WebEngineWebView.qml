import QtQuick
import QtWebEngine

// The web view the WebView bridge hands to pages (see core/platform/web_view.h). A page that
// fails to load shows Chromium's own error page; only a page that loaded reports pageFinished.
Item {
    id: root

    property string url: ""
    property bool scriptsEnabled: true
    property bool zoomEnabled: true
    property color backgroundColor: "white"

    signal pageStarted(string url)
    signal pageFinished(string url)
    signal resourceError(string description)

    WebEngineView {
        id: view
        anchors.fill: parent
        backgroundColor: root.backgroundColor
        settings.javascriptEnabled: root.scriptsEnabled
        url: root.url

        onZoomFactorChanged: {
            if (!root.zoomEnabled && zoomFactor !== 1.0)
                zoomFactor = 1.0
        }

        onLoadingChanged: function(request) {
            switch (request.status) {
            case WebEngineView.LoadStartedStatus:
                root.pageStarted(request.url)
                break
            case WebEngineView.LoadSucceededStatus:
                root.pageFinished(request.url)
                break
            case WebEngineView.LoadFailedStatus:
                root.resourceError(request.errorString)
                break
            default:
                break
            }
        }
    }
}
