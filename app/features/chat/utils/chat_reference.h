#pragma once

#include <QString>

// "c2c:" + the two user ids of a one-to-one chat in ascending code-unit order, joined by ":", so
// both partners name the chat alike in replies and forwarded sources.
QString c2cChatReference(const QString& userId, const QString& otherUserId);
