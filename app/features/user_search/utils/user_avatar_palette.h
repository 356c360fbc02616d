#pragma once

#include <QColor>
#include <QString>

// The ground of a found user's initials avatar: one of five colours, the same for one user id on
// every page.
namespace UserAvatarPalette {

// The first colour for an empty id; else the sum of the id's UTF-16 code units modulo 5 picks it.
QColor colorFor(const QString& userId);

} // namespace UserAvatarPalette
