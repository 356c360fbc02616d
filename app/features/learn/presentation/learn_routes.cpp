/*
 * Declares the learn page and the page of one scenario, whose id is taken from the path and passed
 * to the QML page as a property.
 */
#include "features/learn/presentation/learn_routes.h"

namespace learn_routes {

namespace {

// A missing scenario id is empty.
RoutePage learnScenarioPage(const RouteMatch& match)
{
    const QString scenarioId = match.pathParameters.value(QStringLiteral("scenarioId"));
    // With "/learn/abc" the page gets "abc". Here embedded is false, unlike when the learn page
    // opens the same QML file in the detail pane.
    return RoutePage{
        RouteDefinition::qmlFile("Learn/LearnScenarioPage.qml"),
        {{QStringLiteral("scenarioId"), scenarioId}, {QStringLiteral("embedded"), false}},
        match.location};
}

} // namespace

QList<RouteDefinition> routes()
{
    return {
        {QStringLiteral("/learn"),
         1,
         {},
         RouteDefinition::plainPage(RouteDefinition::qmlFile("Learn/LearnPage.qml"))},
        {QStringLiteral("/learn/:scenarioId"), -1, QStringLiteral("/learn"), learnScenarioPage},
    };
}

} // namespace learn_routes
