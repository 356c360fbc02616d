#pragma once

#include <QString>

// The router location of one scenario's page: "/learn/" and the id as one percent-encoded path
// segment, so that an id with "/", "?" or "#" still names that scenario. It also keys the
// scenario's page in the desktop shell's detail pane.
QString learnScenarioLocation(const QString& scenarioId);
