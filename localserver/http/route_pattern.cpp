/*
 * Splits a route's pattern into literal and argument segments once, then compares request paths
 * with them position by position. A match yields the decoded arguments, and isMoreSpecificThan()
 * ranks patterns that fit the same path.
 */
#include "localserver/http/route_pattern.h"

#include <QUrl>

namespace localserver {

RoutePattern::RoutePattern(const QString& pattern)
    : m_text(pattern)
{
    const QStringList parts = pattern.split(QLatin1Char('/'));
    // Starts at 1 because the leading slash yields an empty first part: "/a/{id}" splits into "",
    // "a" and "{id}". A trailing slash adds an empty literal, so "/a" and "/a/" are different
    // patterns.
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QString& part = parts.at(i);
        // The size test keeps "{}" a literal, as it has no name to store an argument under.
        if (part.size() > 2 && part.startsWith(QLatin1Char('{')) && part.endsWith(QLatin1Char('}')))
            m_segments.append({part.mid(1, part.size() - 2), true});
        else
            m_segments.append({part, false});
    }
}

std::optional<QHash<QString, QString>> RoutePattern::match(const QString& encodedPath) const
{
    if (!encodedPath.startsWith(QLatin1Char('/')))
        return std::nullopt;
    const QStringList parts = encodedPath.mid(1).split(QLatin1Char('/'));
    if (parts.size() != m_segments.size())
        return std::nullopt;
    QHash<QString, QString> args;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString decoded = QUrl::fromPercentEncoding(parts.at(i).toUtf8());
        const Segment& segment = m_segments.at(i);
        if (segment.isArgument) {
            // An argument is never empty: "/a/" does not match "/a/{id}".
            if (decoded.isEmpty())
                return std::nullopt;
            args.insert(segment.text, decoded);
        } else if (decoded != segment.text) {
            return std::nullopt;
        }
    }
    return args;
}

bool RoutePattern::isMoreSpecificThan(const RoutePattern& other) const
{
    const qsizetype count = std::min(m_segments.size(), other.m_segments.size());
    for (qsizetype i = 0; i < count; ++i) {
        // The first position that differs in kind decides: "/a/{x}" outranks "/{y}/b". Patterns
        // with the same kinds throughout rank equal, false both ways.
        if (m_segments.at(i).isArgument != other.m_segments.at(i).isArgument)
            return !m_segments.at(i).isArgument;
    }
    return false;
}

} // namespace localserver
