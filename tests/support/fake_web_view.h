#pragma once

#include "core/platform/web_view.h"

// A web view that loads nothing (FakeWebView.qml): it keeps the address and settings it was
// given, and tests play its page events by emitting its signals.
class FakeWebView final : public WebView {
public:
    static inline const QUrl kViewComponent{QStringLiteral("qrc:/varmesh/test/FakeWebView.qml")};

    QUrl viewComponent() const override { return kViewComponent; }
};
