#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <utility>

// A complete HTTP answer as the backend sent it, before the envelope is read.
struct ApiRawResponse {
    int statusCode = 0;
    QList<std::pair<QByteArray, QByteArray>> headers;
    QString body;

    // The value of the first header named `name` (any letter case), or an empty array.
    QByteArray header(QByteArrayView name) const
    {
        for (const auto& [key, value] : headers) {
            if (key.compare(name, Qt::CaseInsensitive) == 0) {
                return value;
            }
        }
        return {};
    }
};
