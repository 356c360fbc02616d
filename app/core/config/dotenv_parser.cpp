/*
 * Splits dotenv text into lines, matches each against one assignment pattern and cleans up the
 * value before storing it. Nothing here reports an error: a line that does not match is dropped.
 */
#include "core/config/dotenv_parser.h"

#include <QRegularExpression>
#include <QStringList>

namespace dotenv_parser {
namespace {

QString unescapeDoubleQuoted(QStringView text)
{
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A backslash is consumed together with the character after it; one that ends the text has
        // no partner and is kept as it is.
        if (c == u'\\' && i + 1 < text.size()) {
            const QChar next = text.at(++i);
            result.append(next == u'n' ? QChar(u'\n') : next);
        } else {
            result.append(c);
        }
    }
    return result;
}

QString parseValue(const QString& raw)
{
    const QString value = raw.trimmed();
    // The length check keeps a lone quote from counting as both the opening and the closing one.
    if (value.size() >= 2 && value.front() == value.back() &&
        (value.front() == u'"' || value.front() == u'\'')) {
        const QStringView inner = QStringView(value).sliced(1, value.size() - 2);
        return value.front() == u'"' ? unescapeDoubleQuoted(inner) : inner.toString();
    }
    // The space is part of the marker, so "a#b #c" gives "a#b".
    const qsizetype comment = value.indexOf(QLatin1String(" #"));
    return (comment >= 0 ? value.left(comment) : value).trimmed();
}

} // namespace

QHash<QString, QString> parse(const QString& text)
{
    static const QRegularExpression assignment(
        QStringLiteral(R"(^\s*(?:export\s+)?([A-Za-z_][A-Za-z0-9_.]*)\s*=(.*)$)"));
    QHash<QString, QString> entries;
    for (const QString& line : text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")))) {
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(u'#')) {
            continue;
        }
        // The name ends at the first "=", so "export A=b=c" stores "b=c" under "A".
        const QRegularExpressionMatch match = assignment.match(line);
        if (match.hasMatch()) {
            entries.insert(match.captured(1), parseValue(match.captured(2)));
        }
    }
    return entries;
}

} // namespace dotenv_parser
