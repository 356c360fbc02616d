#pragma once

#include <QString>
#include <QStringList>

namespace localserver {

// One step of an area's schema. An area lists its steps with versions 1, 2, 3... and only ever
// appends: a step once shipped is never edited, a change is a new step. `statements` run in order
// inside one transaction, together with the ledger row that marks the step applied.
struct Migration {
    QString area;
    int version = 0;
    QStringList statements;
};

} // namespace localserver
