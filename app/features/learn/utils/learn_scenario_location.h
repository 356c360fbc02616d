#pragma once

#include <QString>

// The router location of one scenario's page: "/learn/" and the id as one percent-encoded path
// segment, so that an id with "/", "?" or "#" still names that scenario.
QString learnScenarioLocation(const QString& scenarioId);
