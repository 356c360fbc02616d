#pragma once

#include <QHash>
#include <QString>

// Reads dotenv text: one "KEY=value" a line, with an optional "export " in front; blank lines
// and lines starting with "#" are comments. Values may be quoted ('...' or "..."; double quotes
// know \n, \" and \\); an unquoted value ends at " #". Lines that are not assignments are
// skipped; a later key replaces an earlier one.
namespace dotenv_parser {

QHash<QString, QString> parse(const QString& text);

} // namespace dotenv_parser
