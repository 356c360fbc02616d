#pragma once

#include <QString>

// How a user is named in the signed-in user's lists: by the remark, else the own name, else
// the id, and the initials an avatar without image shows.
namespace contact_names {

// The trimmed remark, else the trimmed display name, else the id unchanged.
QString preferred(const QString& remark, const QString& displayName, const QString& id);
// The first two characters of the trimmed name (an emoji kept whole), letter case unchanged;
// "?" for a blank name.
QString initials(const QString& name);

} // namespace contact_names
