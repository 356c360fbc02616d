#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringView>

// Checks of the learning answers' members: a member of the wrong type throws JsonDecodeError
// naming the key; an absent or null one passes.
namespace learn_json_fields {

// The text, or "" when absent or null.
QString text(const QJsonObject& object, QStringView key);
// A text that is read only to prove its type.
void checkText(const QJsonObject& object, QStringView key);
// A number that is read only to prove its type.
void checkNumber(const QJsonObject& object, QStringView key);
// The objects of a list member, or none when absent or null; an element that is not an object
// fails the whole answer.
QList<QJsonObject> objects(const QJsonObject& object, QStringView key);

} // namespace learn_json_fields
