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
    // The page as the desktop shell's detail pane shows it (embedded, keyed for the pane), for a
    // page that other areas open beside the list; none for a route the pane never shows. It gets
    // the extra as it was handed over, not through the codec.
    std::function<RoutePage(const RouteMatch&)> panePage = {};

    // A page that shows nothing, for a route given the wrong argument.
    static RoutePage emptyPage(const QString& key);
    // The address of a file of our QML modules, given as "<Module>/<File>.qml".
    static QUrl qmlFile(const char* path);
    // A page without arguments, keyed by its path.
    static std::function<RoutePage(const RouteMatch&)> plainPage(const QUrl& source);
    // A page built from an extra of type T; the empty page for any other extra.
    template <class T>
    static std::function<RoutePage(const RouteMatch&)> pageOf(RoutePage (*build)(const T&))
    {
        return [build](const RouteMatch& match) {
            if (match.extra.metaType() != QMetaType::fromType<T>()) {
                return emptyPage(match.location);
            }
            return build(match.extra.value<T>());
        };
    }
};
