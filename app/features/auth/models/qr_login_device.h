#pragma once

#include <QJsonObject>
#include <QString>

// The desktop that waits on a scanned ticket.
struct QrLoginDevice {
    QString os;
    QString name;

    // `os`, or `os` followed by the name in full-width parentheses.
    QString label() const;

    // "os" and "name", each empty when missing. Throws JsonDecodeError for a non-text value.
    static QrLoginDevice fromJson(const QJsonObject& device);
};
