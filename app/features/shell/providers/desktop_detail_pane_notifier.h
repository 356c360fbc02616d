#pragma once

#include "core/router/route_page.h"
#include "core/state/notifier.h"
#include "core/state/provider.h"
#include "features/shell/models/detail_pane_stack.h"

#include <QJSEngine>
#include <QJSValue>
#include <QPointer>
#include <QUrl>
#include <QVariantList>
#include <QVariantMap>

#include <functional>

// The page stack of the shell's detail pane, shared by everything that opens a page there.
// Opening from outside the pane replaces the stack (`show`); a page inside it opens the next one
// on top (`push`) and closes itself (`pop`). The stack is emptied when the session ends, so the
// next user never sees the previous user's pages.
//
// A page opened for a result (a picker) hands it back with `pop(result)`. Its opener hears exactly
// once: the result, or an invalid QVariant ("none") when the page leaves any other way (a plain
// pop, a `show` or `clear` that replaces it, the end of the session), so no opener waits forever.
class DesktopDetailPaneNotifier final : public Notifier<DetailPaneStack> {
    Q_OBJECT
    // Each page as {"key", "source", "properties"}, bottom first.
    Q_PROPERTY(QVariantList pages READ pagesForView NOTIFY changed)
    Q_PROPERTY(int depth READ depth NOTIFY changed)

public:
    using ResultHandler = std::function<void(const QVariant& result)>;

    const QList<RoutePage>& pages() const { return state().pages; }
    int depth() const { return static_cast<int>(state().pages.size()); }

    // The stack becomes exactly [page].
    void show(const RoutePage& page);
    // `page` goes on top of the pages there are.
    void push(const RoutePage& page);
    // `page` goes on top; `onResult` hears what it hands back, or none.
    void push(const RoutePage& page, ResultHandler onResult);
    // A page built from `source` with `properties`; two pages with the same key are the same
    // page, so showing the page that is already open keeps it with its state.
    Q_INVOKABLE void show(const QUrl& source, const QVariantMap& properties, const QString& key);
    Q_INVOKABLE void push(const QUrl& source, const QVariantMap& properties, const QString& key);
    // The same with a function that is called once with the page's result or with undefined.
    Q_INVOKABLE void pushForResult(const QUrl& source, const QVariantMap& properties,
                                   const QString& key, const QJSValue& onResult);
    // Removes the top page, handing `result` to its opener; nothing on an empty stack.
    Q_INVOKABLE void pop(const QVariant& result = {});
    // Leaves only the bottom page; nothing on a stack of at most one page.
    Q_INVOKABLE void popToRoot();
    // Empties the stack; nothing when it is empty.
    Q_INVOKABLE void clear();

    // The engine whose functions `pushForResult` calls back.
    void setJsEngine(QJSEngine* engine) { m_jsEngine = engine; }

protected:
    DetailPaneStack build(Ref& ref) override;

private:
    // Keeps the bottom `depth` pages, then tells the openers of the others: the top one gets
    // `topResult`, the rest none.
    void dropTo(qsizetype depth, const QVariant& topResult = {});
    QVariantList pagesForView() const;

    // One per page of the state, in the same order; empty for a page nobody waits on.
    QList<ResultHandler> m_handlers;
    QPointer<QJSEngine> m_jsEngine;
};

extern const Provider<DesktopDetailPaneNotifier> desktopDetailPaneProvider;
