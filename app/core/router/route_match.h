#pragma once

#include <QHash>
#include <QString>
#include <QUrlQuery>
#include <QVariant>

// A location matched to a route: what a route builds its page from.
struct RouteMatch {
    // The path without the query.
    QString location;
    QHash<QString, QString> pathParameters;
    QUrlQuery query;
    // The extra, decoded (see RouteExtraCodec).
    QVariant extra;

    QString queryValue(const QString& key) const
    {
        return query.queryItemValue(key, QUrl::FullyDecoded);
    }
};
