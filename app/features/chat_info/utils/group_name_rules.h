#pragma once

#include <QString>
#include <QStringList>

// The rules of a work group's name on this side: the length rule the IM service applies too, and
// the name a new group takes from its members when the user gives none.
namespace group_name_rules {

// At most this many user-perceived characters, counted after trimming.
int maxCharacters();
int characterCount(const QString& text);
bool isWithinLimit(const QString& name);
// The first `maxCharacters()` user-perceived characters of a text (all of it when shorter).
QString cutToLimit(const QString& text);

// At most `maxBytes` bytes of UTF-8, never through a code point.
QString truncateUtf8(const QString& text, int maxBytes);

// The members' trimmed, non-empty names joined by "、" while they fit in 30 bytes of UTF-8 (the
// first name that does not fit ends the list); a first name longer than that alone is cut to it.
QString defaultGroupName(const QStringList& names);

} // namespace group_name_rules
