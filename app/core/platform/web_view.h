#pragma once

#include <QUrl>

// A web view for QML pages. The platform supplies a QML component that pages load where the web
// content goes; keeping it behind this seam keeps the web engine out of the program until the
// first page needs it, and out of tests that do not.
//
// The component is an Item with:
//   property string url            the address to load; loading starts when it is set
//   property bool scriptsEnabled   page scripts run (true by default)
//   property bool zoomEnabled      the user may zoom
//   property color backgroundColor shown before and behind the page
//   signal pageStarted(string url)
//   signal pageFinished(string url)
//   signal resourceError(string description)
class WebView {
public:
    virtual ~WebView() = default;

    virtual QUrl viewComponent() const = 0;
};
