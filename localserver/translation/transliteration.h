#pragma once

#include <QString>
#include <QStringView>

namespace localserver {

// Rough phonetic spellings for the demonstration gloss: a Latin word in Cyrillic letters and a
// Cyrillic word in Latin letters. Letters that have no spelling are dropped;
// hyphens stay.
QString latinToCyrillic(QStringView word);
QString cyrillicToLatin(QStringView word);

} // namespace localserver
