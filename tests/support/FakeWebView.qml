import QtQuick

// Stands in for the web view in tests: the interface of core/platform/web_view.h, no engine.
Rectangle {
    objectName: "fakeWebView"

    property string url: ""
    property bool scriptsEnabled: false
    property bool zoomEnabled: false
    property color backgroundColor: "white"

    signal pageStarted(string url)
    signal pageFinished(string url)
    signal resourceError(string description)

    color: backgroundColor
}
