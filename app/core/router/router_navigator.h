#pragma once

#include "core/router/route_page.h"

#include <QList>
#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// One navigator's page stack, bottom first: the root navigator or a shell branch's. A view
// (NavigatorStackView.qml) shows it and follows its changes.
class RouterNavigator : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Navigators belong to the router")
    // Each page as {"key", "source", "properties"}.
    Q_PROPERTY(QVariantList pages READ pagesForView NOTIFY pagesChanged)

public:
    explicit RouterNavigator(QObject* parent = nullptr);

    const QList<RoutePage>& pages() const { return m_pages; }
    qsizetype depth() const { return m_pages.size(); }

    void setPages(QList<RoutePage> pages);

Q_SIGNALS:
    void pagesChanged();

private:
    QVariantList pagesForView() const;

    QList<RoutePage> m_pages;
};
