#pragma once

#include "core/router/route_match.h"
#include "core/router/route_page.h"

#include <QString>

#include <functional>

// One entry of the route table. `path` is the whole pattern ("/learn/:scenarioId"); a segment
// that begins with ":" matches any one segment and names a path parameter.
struct RouteDefinition {
    QString path;
    // The root route of this shell branch (0 to 3), or -1.
    int shellBranch = -1;
    // The route whose page lies under this one (a child route), by its path; empty for none.
    QString parent;
    // The page for a match; a route whose page needs an extra it did not get builds the empty
    // page (RouteDefinition::emptyPage).
    std::function<RoutePage(const RouteMatch&)> page;

    // A page that shows nothing, for a route given the wrong argument.
    static RoutePage emptyPage(const QString& key);
    // A page without arguments, keyed by its path.
    static std::function<RoutePage(const RouteMatch&)> plainPage(const QUrl& source);
};
