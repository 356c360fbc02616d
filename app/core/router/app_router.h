#pragma once

#include "core/router/route_definition.h"
#include "core/router/route_extra_codec.h"
#include "core/router/router_navigator.h"
#include "core/state/provider.h"

#include <QJSValue>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QJSEngine;
class QQmlEngine;

// Maps locations to pages on the root navigator and the four shell branches, and sends a location
// where its redirect says instead (the redirect is handed in again whenever what it depends on
// changes, and then runs for the current location). A location inside the shell shows the shell
// on the root navigator and the branch's own stack in it; every other route, and every child
// route of a branch, is a page on the root navigator over the shell. Extras are kept in the plain
// form of the extra codec and decoded for the page.
class AppRouter : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString location READ location NOTIFY locationChanged)
    Q_PROPERTY(RouterNavigator* rootNavigator READ rootNavigator CONSTANT)
    Q_PROPERTY(int branchIndex READ branchIndex NOTIFY branchIndexChanged)
    Q_PROPERTY(int branchCount READ branchCount CONSTANT)

public:
    static constexpr int kBranchCount = 4;
    static inline const QString kShellPageKey = QStringLiteral("shell");

    using ResultCallback = std::function<void(const QVariant& result)>;
    // Where a path (without its query) leads instead, or nothing to stay.
    using Redirect = std::function<std::optional<QString>(const QString& path)>;

    // `shellPage`: the page under the branches' stacks while a branch is shown.
    AppRouter(QList<RouteDefinition> routes, Redirect redirect, RouteExtraCodec codec = {},
              QUrl shellPage = {}, QObject* parent = nullptr);
    ~AppRouter() override;

    static AppRouter* create(QQmlEngine* qmlEngine, QJSEngine* jsEngine);

    // The location shown on top, with its query.
    QString location() const;
    RouterNavigator* rootNavigator() { return &m_rootNavigator; }
    int branchIndex() const { return m_branchIndex; }
    static int branchCount() { return kBranchCount; }
    Q_INVOKABLE RouterNavigator* branchNavigator(int index);

    // Replaces the location (and the pages) with `location`.
    Q_INVOKABLE void go(const QString& location, const QVariant& extra = {});
    // Adds the page of `location` on top; `onResult` gets what the page hands back on pop.
    void push(const QString& location, const QVariant& extra, ResultCallback onResult);
    Q_INVOKABLE void push(const QString& location, const QVariant& extra = {},
                          const QJSValue& onResult = {});
    // Puts the page of `location` in place of the top page (one over the shell first, else the
    // branch's); the opener of the page replaced hears the new page's result. With nothing to
    // replace it pushes.
    Q_INVOKABLE void replace(const QString& location, const QVariant& extra = {});
    // Takes the top page away (one over the shell first, else the branch's), handing `result`
    // to its opener.
    Q_INVOKABLE void pop(const QVariant& result = {});
    Q_INVOKABLE bool canPop() const;
    // Shows a shell branch with the history it had; an empty one starts at its root.
    Q_INVOKABLE void goBranch(int index);

    // A page without a route (opened from outside the view tree) on top of the root navigator;
    // the location stays.
    Q_INVOKABLE void pushPage(const QUrl& source, const QVariantMap& properties = {});
    // A navigator's view lost pages by itself (a page popped its own view): the router follows.
    Q_INVOKABLE void rootPoppedTo(int depth);
    Q_INVOKABLE void branchPoppedTo(int index, int depth);

    // What the redirect depends on changed: `redirect` replaces it and runs again for the
    // current location.
    void refresh(Redirect redirect);

    // The route whose pattern is exactly `pattern`; null for none.
    const RouteDefinition* routeAt(const QString& pattern) const;
    // The detail pane's page of the route that `location` (a path with its query) matches, for
    // `extra`; the empty page, and a warning, when that route has no pane page.
    RoutePage panePage(const QString& location, const QVariant& extra = {}) const;

Q_SIGNALS:
    void locationChanged();
    void branchIndexChanged();

private:
    struct Entry {
        QString location;
        QVariant storedExtra;
        RoutePage page;
        ResultCallback onResult;
    };
    struct Chain {
        int branch = -1;
        std::vector<Entry> branchEntries;
        std::vector<Entry> rootEntries;
    };

    std::optional<Chain> resolve(const QString& location, const QVariant& storedExtra) const;
    // The page `location` adds on top; none (and a redirect or a warning instead) when it adds
    // none.
    std::optional<Entry> entryFor(const QString& location, const QVariant& extra);
    const RouteDefinition* findRoute(const QString& path,
                                     QHash<QString, QString>* parameters) const;
    std::optional<QString> redirectTarget(const QString& location) const;
    void navigate(const QString& location, const QVariant& extra, int depth);
    void publish();
    static void dropTo(std::vector<Entry>& stack, size_t size);

    QList<RouteDefinition> m_routes;
    Redirect m_redirect;
    RouteExtraCodec m_codec;
    QUrl m_shellPage;
    RouterNavigator m_rootNavigator;
    std::array<RouterNavigator, kBranchCount> m_branchNavigators;
    std::array<std::vector<Entry>, kBranchCount> m_branchEntries;
    // Pages over the shell while in the shell, else the whole root stack.
    std::vector<Entry> m_rootEntries;
    bool m_inShell = false;
    int m_branchIndex = 0;
    int m_publishedBranch = -1;
    quint64 m_nextPageId = 1;
    QString m_location;
    QPointer<QJSEngine> m_jsEngine;
};

// Makes the program's router (its route table, extras codec and a redirect that follows the
// session). The composition installs one at start; appRouterProvider makes the router with it.
using AppRouterFactory = std::function<std::unique_ptr<AppRouter>(Ref& ref)>;
bool installAppRouterFactory(AppRouterFactory factory);

// Throws std::logic_error when no factory was installed.
extern const Provider<AppRouter> appRouterProvider;
