#include "features/learn/presentation/learn_routes.h"

namespace learn_routes {

namespace {

QUrl qml(const char* path)
{
    return QUrl(QStringLiteral("qrc:/Varmesh/") + QLatin1String(path));
}

// A missing scenario id is empty.
RoutePage learnScenarioPage(const RouteMatch& match)
{
    const QString scenarioId = match.pathParameters.value(QStringLiteral("scenarioId"));
    return RoutePage{
        qml("Learn/LearnScenarioPage.qml"),
        {{QStringLiteral("scenarioId"), scenarioId}, {QStringLiteral("embedded"), false}},
        match.location};
}

} // namespace

QList<RouteDefinition> routes()
{
    return {
        {QStringLiteral("/learn"), 1, {}, RouteDefinition::plainPage(qml("Learn/LearnPage.qml"))},
        {QStringLiteral("/learn/:scenarioId"), -1, QStringLiteral("/learn"), learnScenarioPage},
    };
}

} // namespace learn_routes
