#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The view state of WebViewPage: whether a page is loading (from the page's creation until the
// first page has finished) and the title of its titleKey in a language.
class WebViewPageState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)

public:
    explicit WebViewPageState(QObject* parent = nullptr);

    bool loading() const { return m_loading; }

    // "terms" and "privacy" have titles; any other key has an empty one.
    Q_INVOKABLE static QString titleFor(const QString& titleKey, const QString& languageCode);

    Q_INVOKABLE void pageStarted();
    Q_INVOKABLE void pageFinished();
    Q_INVOKABLE void resourceError(const QString& description);

Q_SIGNALS:
    void loadingChanged();

private:
    void setLoading(bool loading);

    bool m_loading = true;
};
