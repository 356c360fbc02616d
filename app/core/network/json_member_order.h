#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

// Qt's JSON object keeps its members sorted by name, so the order in which an answer listed
// them is lost once it is parsed. This reads that order back from the JSON text.
namespace json_member_order {

// The member names of the object that `path` (member names, from the top-level object) leads
// to, in the order of the text, each once. Empty when the text is no JSON object or the path
// leads to no object. Meant for text that already parsed as JSON: any other text gives some
// list of names or none, never a failure.
QStringList keysAt(QStringView json, const QStringList& path);

} // namespace json_member_order
