#pragma once

#include <QString>
#include <QUrl>

// The outline icon of a scenario card for its icon key (compared exactly); an open book for any
// other key.
QUrl learnIconForKey(const QString& iconKey);

namespace learn_icon {

// The icons of the state panel.
QUrl openBook();
QUrl cloudOff();
QUrl searchOff();

} // namespace learn_icon
