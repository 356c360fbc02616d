#pragma once

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace localserver {

// A route's path with "{name}" segments, for example "/api/app/v1/auth/qr-login/tickets/{ticket}".
// A request path matches when it has as many segments and every literal segment is equal; each
// argument is one segment, percent-decoded after the path was split, so "%2F" stays inside it.
class RoutePattern {
public:
    explicit RoutePattern(const QString& pattern);

    QString text() const { return m_text; }
    // The arguments when `encodedPath` matches.
    std::optional<QHash<QString, QString>> match(const QString& encodedPath) const;
    // Orders matches of the same path: literal segments outrank arguments, earlier ones first.
    bool isMoreSpecificThan(const RoutePattern& other) const;

private:
    struct Segment {
        QString text;
        bool isArgument = false;
    };

    QString m_text;
    QList<Segment> m_segments;
};

} // namespace localserver
