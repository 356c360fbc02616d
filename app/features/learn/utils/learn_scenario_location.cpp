/*
 * Appends the encoded id to a fixed prefix: "a/b" gives "/learn/a%2Fb".
 */
#include "features/learn/utils/learn_scenario_location.h"

#include <QUrl>

QString learnScenarioLocation(const QString& scenarioId)
{
    return QStringLiteral("/learn/") + QString::fromLatin1(QUrl::toPercentEncoding(scenarioId));
}
