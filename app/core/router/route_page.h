#pragma once

#include <QString>
#include <QUrl>
#include <QVariantMap>

// The page a route shows: its QML file and the properties it is created with. Two pages with the
// same key are the same page: navigating to it again keeps it with its state.
struct RoutePage {
    QUrl source;
    QVariantMap properties;
    QString key;

    bool operator==(const RoutePage& other) const = default;
};
