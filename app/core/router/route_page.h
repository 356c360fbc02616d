#pragma once

#include <QList>
#include <QString>
#include <QUrl>
#include <QVariantList>
#include <QVariantMap>

// The page a route shows: its QML file and the properties it is created with. Two pages with the
// same key are the same page: navigating to it again keeps it with its state.
struct RoutePage {
    QUrl source;
    QVariantMap properties;
    QString key;

    bool operator==(const RoutePage& other) const = default;
};

// Pages as a view of them reads them (NavigatorStackView): each as {"key", "source",
// "properties"}, in the same order.
inline QVariantList pagesForView(const QList<RoutePage>& pages)
{
    QVariantList view;
    view.reserve(pages.size());
    for (const RoutePage& page : pages) {
        view.append(QVariantMap{{QStringLiteral("key"), page.key},
                                {QStringLiteral("source"), page.source},
                                {QStringLiteral("properties"), page.properties}});
    }
    return view;
}
