/*
 * Keeps the navigation as stacks of entries: one root stack and one per shell branch, with the
 * root entries lying over the shell. A location first passes the redirect, then resolve matches it
 * to a route and builds the entries of that route and its parents. The operations change the
 * stacks and then call publish, the one place that hands pages to the navigators and updates the
 * current location. The router itself comes from a factory that must be installed before
 * appRouterProvider is first read.
 */
#include "core/router/app_router.h"

#include "core/logger/app_logger.h"
#include "core/state/provider_container.h"
#include "core/state/qml_engine_container.h"

#include <QJSEngine>
#include <QQmlEngine>
#include <QUrl>

#include <stdexcept>

namespace {

// Redirects that lead on to further redirects stop here.
constexpr int kMaxRedirects = 5;

// Empty parts are skipped, so "/a/" equals "/a" and "/" has no segments.
QStringList segmentsOf(const QString& path)
{
    return path.split(u'/', Qt::SkipEmptyParts);
}

// Cuts off the query: "/a?x=1" gives "/a", and "?x=1" gives "/".
QString pathOf(const QString& location)
{
    const qsizetype query = location.indexOf(u'?');
    QString path = query < 0 ? location : location.left(query);
    if (path.isEmpty()) {
        path = QStringLiteral("/");
    }
    return path;
}

QUrlQuery queryOf(const QString& location)
{
    const qsizetype query = location.indexOf(u'?');
    return query < 0 ? QUrlQuery() : QUrlQuery(location.mid(query + 1));
}

// The local static is built on first use, so a factory can be installed even while other globals
// are being initialised.
AppRouterFactory& installedFactory()
{
    static AppRouterFactory factory;
    return factory;
}

QVariant passed(const std::function<QVariant(const QVariant&)>& convert, const QVariant& value)
{
    return convert ? convert(value) : value;
}

} // namespace

bool installAppRouterFactory(AppRouterFactory factory)
{
    installedFactory() = std::move(factory);
    return true;
}

const Provider<AppRouter> appRouterProvider(QStringLiteral("appRouter"), [](Ref& ref) {
    if (!installedFactory()) {
        throw std::logic_error("No router factory was installed");
    }
    return installedFactory()(ref);
});

AppRouter::AppRouter(QList<RouteDefinition> routes, Redirect redirect, RouteExtraCodec codec,
                     QUrl shellPage, QObject* parent)
    : QObject(parent)
    , m_routes(std::move(routes))
    , m_redirect(std::move(redirect))
    , m_codec(std::move(codec))
    , m_shellPage(std::move(shellPage))
{
    // The navigators are members: QML must never collect the ones it receives from a call.
    QJSEngine::setObjectOwnership(&m_rootNavigator, QJSEngine::CppOwnership);
    for (RouterNavigator& navigator : m_branchNavigators) {
        QJSEngine::setObjectOwnership(&navigator, QJSEngine::CppOwnership);
    }
    // Comes after the members are set, since it already calls the redirect and builds the pages
    // for "/".
    navigate(QStringLiteral("/"), {}, 0);
}

AppRouter::~AppRouter() = default;

AppRouter* AppRouter::create(QQmlEngine* qmlEngine, QJSEngine* jsEngine)
{
    ProviderContainer* container = containerOfQmlEngine(qmlEngine);
    if (!container) {
        AppLogger::e(QStringLiteral("AppRouter needs an engine that an AppEngine runs"));
        return nullptr;
    }
    AppRouter& router = container->read(appRouterProvider);
    router.m_jsEngine = jsEngine;
    // The provider's container keeps the router; without this the QML engine would take it over
    // and delete it as well.
    QQmlEngine::setObjectOwnership(&router, QQmlEngine::CppOwnership);
    return &router;
}

QString AppRouter::location() const
{
    return m_location;
}

RouterNavigator* AppRouter::branchNavigator(int index)
{
    if (index < 0 || index >= kBranchCount) {
        return nullptr;
    }
    return &m_branchNavigators[index];
}

// Compares the path with every route segment by segment and picks the match with the most literal
// segments. For "/a/new", the pattern "/a/:id" scores 1 and "/a/new" scores 2, so the latter wins
// wherever it stands in the list; on a tie the earlier route stays. `parameters` is written only
// on a match.
const RouteDefinition* AppRouter::findRoute(const QString& path,
                                            QHash<QString, QString>* parameters) const
{
    const QStringList segments = segmentsOf(path);
    const RouteDefinition* best = nullptr;
    // Starting at -1 lets a match without literals win, such as "/" with its score of 0.
    int bestLiterals = -1;
    for (const RouteDefinition& route : m_routes) {
        const QStringList pattern = segmentsOf(route.path);
        if (pattern.size() != segments.size()) {
            continue;
        }
        QHash<QString, QString> found;
        int literals = 0;
        bool matches = true;
        for (qsizetype i = 0; i < pattern.size() && matches; ++i) {
            if (pattern[i].startsWith(u':')) {
                // Decoding comes after the split, so an encoded slash (%2F) stays inside its
                // parameter.
                found.insert(pattern[i].mid(1), QUrl::fromPercentEncoding(segments[i].toUtf8()));
            } else if (pattern[i] == segments[i]) {
                ++literals;
            } else {
                matches = false;
            }
        }
        // A literal segment wins over a parameter at the same place.
        if (matches && literals > bestLiterals) {
            best = &route;
            bestLiterals = literals;
            *parameters = found;
        }
    }
    return best;
}

// Compares the pattern text itself, not a concrete path, because routes name their parent by its
// pattern.
const RouteDefinition* AppRouter::routeAt(const QString& pattern) const
{
    for (const RouteDefinition& route : m_routes) {
        if (route.path == pattern) {
            return &route;
        }
    }
    return nullptr;
}

// Builds a single page with no redirect, parents or stack change; the extra goes in as given,
// without the codec.
RoutePage AppRouter::panePage(const QString& location, const QVariant& extra) const
{
    RouteMatch match;
    match.location = pathOf(location);
    const RouteDefinition* route = findRoute(match.location, &match.pathParameters);
    if (!route || !route->panePage) {
        AppLogger::w(QStringLiteral("No pane page for location ") + location);
        return RouteDefinition::emptyPage(match.location);
    }
    match.query = queryOf(location);
    match.extra = extra;
    return route->panePage(match);
}

// Follows the parent patterns from the matched leaf outwards, then builds the entries in reverse
// so that the outermost page comes first. Routes with a shell branch fill the branch entries, the
// others the root entries. Gives nullopt when no route matches the location.
std::optional<AppRouter::Chain> AppRouter::resolve(const QString& location,
                                                   const QVariant& storedExtra) const
{
    QHash<QString, QString> parameters;
    const RouteDefinition* leaf = findRoute(pathOf(location), &parameters);
    if (!leaf) {
        return std::nullopt;
    }
    std::vector<const RouteDefinition*> routes{leaf};
    while (!routes.back()->parent.isEmpty()) {
        const RouteDefinition* parent = routeAt(routes.back()->parent);
        if (!parent) {
            break;
        }
        routes.push_back(parent);
    }

    Chain chain;
    const QString path = pathOf(location);
    for (auto it = routes.rbegin(); it != routes.rend(); ++it) {
        const RouteDefinition& route = **it;
        const bool isLeaf = &route == leaf;
        RouteMatch match;
        // A parent's page is built for its own part of the location, without the extra.
        match.location = isLeaf ? path : route.path;
        match.pathParameters = parameters;
        if (isLeaf) {
            match.query = queryOf(location);
            match.extra = passed(m_codec.decode, storedExtra);
        }
        // The entry keeps the encoded extra, while the page was given the decoded one.
        Entry entry{isLeaf ? location : route.path,
                    isLeaf ? storedExtra : QVariant(),
                    route.page(match),
                    {}};
        if (route.shellBranch >= 0) {
            chain.branch = route.shellBranch;
            chain.branchEntries.push_back(std::move(entry));
        } else {
            chain.rootEntries.push_back(std::move(entry));
        }
    }
    return chain;
}

std::optional<QString> AppRouter::redirectTarget(const QString& location) const
{
    const QString path = pathOf(location);
    const std::optional<QString> target = m_redirect ? m_redirect(path) : std::nullopt;
    // A target equal to the path means stay; otherwise the location would redirect to itself.
    if (!target || *target == path) {
        return std::nullopt;
    }
    return target;
}

void AppRouter::go(const QString& location, const QVariant& extra)
{
    navigate(location, extra, 0);
}

// `depth` counts the redirects already taken: starting at 0, five are followed and a sixth is
// dropped with the stacks unchanged. The extra belongs to the requested location and is not passed
// on to a redirect's target.
void AppRouter::navigate(const QString& location, const QVariant& extra, int depth)
{
    if (const std::optional<QString> target = redirectTarget(location)) {
        if (depth < kMaxRedirects) {
            navigate(*target, {}, depth + 1);
        }
        return;
    }
    std::optional<Chain> chain = resolve(location, passed(m_codec.encode, extra));
    if (!chain) {
        AppLogger::w(QStringLiteral("No route for location ") + location);
        return;
    }
    m_inShell = chain->branch >= 0;
    if (m_inShell) {
        m_branchIndex = chain->branch;
        // Only the target's branch is replaced; the other branches keep their stacks for goBranch.
        m_branchEntries[chain->branch] = std::move(chain->branchEntries);
    }
    m_rootEntries = std::move(chain->rootEntries);
    publish();
}

// Gives one entry for a location, without the pages of its parents. On a redirect it navigates to
// the target itself, and nullopt tells the caller to leave the stacks alone. The depth starts at 1
// because one redirect is already taken.
std::optional<AppRouter::Entry> AppRouter::entryFor(const QString& location, const QVariant& extra)
{
    if (const std::optional<QString> target = redirectTarget(location)) {
        navigate(*target, {}, 1);
        return std::nullopt;
    }
    std::optional<Chain> chain = resolve(location, passed(m_codec.encode, extra));
    if (!chain) {
        AppLogger::w(QStringLiteral("No route for location ") + location);
        return std::nullopt;
    }
    return chain->rootEntries.empty() ? std::move(chain->branchEntries.back())
                                      : std::move(chain->rootEntries.back());
}

void AppRouter::push(const QString& location, const QVariant& extra, ResultCallback onResult)
{
    std::optional<Entry> entry = entryFor(location, extra);
    if (!entry) {
        return;
    }
    entry->onResult = std::move(onResult);
    // Pushed entries land on the root stack, above the shell, even for a route that belongs to a
    // branch.
    m_rootEntries.push_back(std::move(*entry));
    publish();
}

void AppRouter::push(const QString& location, const QVariant& extra, const QJSValue& onResult)
{
    ResultCallback callback;
    if (onResult.isCallable()) {
        callback = [onResult, engine = m_jsEngine](const QVariant& result) mutable {
            onResult.call({engine ? engine->toScriptValue(result) : QJSValue()});
        };
    }
    push(location, extra, std::move(callback));
}

void AppRouter::replace(const QString& location, const QVariant& extra)
{
    if (!canPop()) {
        push(location, extra, ResultCallback());
        return;
    }
    std::optional<Entry> entry = entryFor(location, extra);
    if (!entry) {
        return;
    }
    std::vector<Entry>& stack =
        m_inShell && m_rootEntries.empty() ? m_branchEntries[m_branchIndex] : m_rootEntries;
    // The new page inherits the callback, so whoever pushed the replaced page can still get a
    // result.
    entry->onResult = std::move(stack.back().onResult);
    stack.pop_back();
    m_rootEntries.push_back(std::move(*entry));
    publish();
}

// One page must remain: in the shell a branch keeps its first entry, while every root entry over
// it may go.
bool AppRouter::canPop() const
{
    if (m_inShell) {
        return !m_rootEntries.empty() || m_branchEntries[m_branchIndex].size() > 1;
    }
    return m_rootEntries.size() > 1;
}

void AppRouter::pop(const QVariant& result)
{
    if (!canPop()) {
        return;
    }
    std::vector<Entry>& stack =
        m_inShell && m_rootEntries.empty() ? m_branchEntries[m_branchIndex] : m_rootEntries;
    Entry popped = std::move(stack.back());
    stack.pop_back();
    // Publishing before the callback lets it see the shortened stack and navigate on its own;
    // `popped` is a local, so such changes cannot touch it.
    publish();
    if (popped.onResult) {
        popped.onResult(result);
    }
}

void AppRouter::goBranch(int index)
{
    if (index < 0 || index >= kBranchCount) {
        return;
    }
    // An empty branch starts at its first listed route through go, redirect included; one with
    // entries is shown again as it was left.
    if (m_branchEntries[index].empty()) {
        for (const RouteDefinition& route : m_routes) {
            if (route.shellBranch == index) {
                go(route.path);
                return;
            }
        }
        return;
    }
    m_inShell = true;
    m_branchIndex = index;
    m_rootEntries.clear();
    publish();
}

void AppRouter::pushPage(const QUrl& source, const QVariantMap& properties)
{
    // The current location is carried over, so publish reports no change of location.
    m_rootEntries.push_back(Entry{
        m_location,
        {},
        RoutePage{source, properties, QStringLiteral("page_") + QString::number(m_nextPageId++)},
        {}});
    publish();
}

// Takes entries off from the top, then calls their callbacks with an invalid result. Collecting
// them first keeps a callback that changes the stack from disturbing the loop.
void AppRouter::dropTo(std::vector<Entry>& stack, size_t size)
{
    std::vector<Entry> dropped;
    while (stack.size() > size) {
        dropped.push_back(std::move(stack.back()));
        stack.pop_back();
    }
    for (Entry& entry : dropped) {
        if (entry.onResult) {
            entry.onResult(QVariant());
        }
    }
}

void AppRouter::rootPoppedTo(int depth)
{
    // The shell counts as one page in `depth`: inside it, a depth of 3 keeps 2 root entries.
    const int shellPages = m_inShell ? 1 : 0;
    dropTo(m_rootEntries, static_cast<size_t>(qMax(0, depth - shellPages)));
    publish();
}

void AppRouter::branchPoppedTo(int index, int depth)
{
    if (index < 0 || index >= kBranchCount) {
        return;
    }
    dropTo(m_branchEntries[index], static_cast<size_t>(qMax(1, depth)));
    publish();
}

void AppRouter::refresh(Redirect redirect)
{
    m_redirect = std::move(redirect);
    // The current pages stay untouched unless the new redirect sends their location elsewhere.
    if (const std::optional<QString> target = redirectTarget(m_location)) {
        navigate(*target, {}, 1);
    }
}

void AppRouter::publish()
{
    QList<RoutePage> rootPages;
    if (m_inShell) {
        rootPages.append(RoutePage{m_shellPage, {}, kShellPageKey});
    }
    for (const Entry& entry : m_rootEntries) {
        rootPages.append(entry.page);
    }
    for (int branch = 0; branch < kBranchCount; ++branch) {
        QList<RoutePage> pages;
        for (const Entry& entry : m_branchEntries[branch]) {
            // Entries without a page source stay in the stack but are not handed to the navigator.
            if (!entry.page.source.isEmpty()) {
                pages.append(entry.page);
            }
        }
        m_branchNavigators[branch].setPages(std::move(pages));
    }

    QString location;
    if (!m_rootEntries.empty()) {
        location = m_rootEntries.back().location;
    } else if (m_inShell && !m_branchEntries[m_branchIndex].empty()) {
        location = m_branchEntries[m_branchIndex].back().location;
    }
    const bool branchChanged = m_inShell && m_publishedBranch != m_branchIndex;
    // Outside the shell the last branch is remembered, so coming back to the same one emits no
    // branchIndexChanged.
    m_publishedBranch = m_inShell ? m_branchIndex : m_publishedBranch;
    m_rootNavigator.setPages(std::move(rootPages));
    if (branchChanged) {
        Q_EMIT branchIndexChanged();
    }
    if (location != m_location) {
        // Stored before the signal so that a listener reading location() gets the new value.
        m_location = location;
        Q_EMIT locationChanged();
    }
}
