#pragma once

#include "core/router/route_page.h"
#include "core/state/notifier.h"
#include "core/state/provider.h"
#include "features/shell/models/detail_pane_stack.h"

#include <QUrl>
#include <QVariantList>
#include <QVariantMap>

// The page stack of the shell's detail pane, shared by everything that opens a page there.
// Opening from outside the pane replaces the stack (`show`); a page inside it opens the next one
// on top (`push`) and closes itself (`pop`). It belongs to the signed-in user's session, so the
// next user never sees the previous user's pages.
class DesktopDetailPaneNotifier final : public Notifier<DetailPaneStack> {
    Q_OBJECT
    // Each page as {"key", "source", "properties"}, bottom first.
    Q_PROPERTY(QVariantList pages READ pagesForView NOTIFY changed)
    Q_PROPERTY(int depth READ depth NOTIFY changed)

public:
    const QList<RoutePage>& pages() const { return state().pages; }
    int depth() const { return static_cast<int>(state().pages.size()); }

    // The stack becomes exactly [page].
    void show(const RoutePage& page);
    // `page` goes on top of the pages there are.
    void push(const RoutePage& page);
    // A page built from `source` with `properties`; two pages with the same key are the same
    // page, so showing the page that is already open keeps it with its state.
    Q_INVOKABLE void show(const QUrl& source, const QVariantMap& properties, const QString& key);
    Q_INVOKABLE void push(const QUrl& source, const QVariantMap& properties, const QString& key);
    // Removes the top page; nothing on an empty stack.
    Q_INVOKABLE void pop();
    // Leaves only the bottom page; nothing on a stack of at most one page.
    Q_INVOKABLE void popToRoot();
    // Empties the stack; nothing when it is empty.
    Q_INVOKABLE void clear();

protected:
    DetailPaneStack build(Ref& ref) override;

private:
    QVariantList pagesForView() const;
};

extern const Provider<DesktopDetailPaneNotifier> desktopDetailPaneProvider;
