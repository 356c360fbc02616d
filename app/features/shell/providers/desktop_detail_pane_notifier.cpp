#include "features/shell/providers/desktop_detail_pane_notifier.h"

#include "core/state/provider_container.h"

// The pages show the signed-in user's chats and contacts: they go with the session.
const Provider<DesktopDetailPaneNotifier>
    desktopDetailPaneProvider(QStringLiteral("desktopDetailPane"),
                              [](Ref&) { return std::make_unique<DesktopDetailPaneNotifier>(); },
                              {.sessionScoped = true});

DetailPaneStack DesktopDetailPaneNotifier::build(Ref&)
{
    return DetailPaneStack{};
}

void DesktopDetailPaneNotifier::show(const RoutePage& page)
{
    setState(DetailPaneStack{{page}});
}

void DesktopDetailPaneNotifier::push(const RoutePage& page)
{
    QList<RoutePage> pages = state().pages;
    pages.append(page);
    setState(DetailPaneStack{std::move(pages)});
}

void DesktopDetailPaneNotifier::show(const QUrl& source, const QVariantMap& properties,
                                     const QString& key)
{
    show(RoutePage{source, properties, key});
}

void DesktopDetailPaneNotifier::push(const QUrl& source, const QVariantMap& properties,
                                     const QString& key)
{
    push(RoutePage{source, properties, key});
}

void DesktopDetailPaneNotifier::pop()
{
    if (state().pages.isEmpty()) {
        return;
    }
    QList<RoutePage> pages = state().pages;
    pages.removeLast();
    setState(DetailPaneStack{std::move(pages)});
}

void DesktopDetailPaneNotifier::popToRoot()
{
    if (state().pages.size() <= 1) {
        return;
    }
    setState(DetailPaneStack{{state().pages.first()}});
}

void DesktopDetailPaneNotifier::clear()
{
    if (state().pages.isEmpty()) {
        return;
    }
    setState(DetailPaneStack{});
}

QVariantList DesktopDetailPaneNotifier::pagesForView() const
{
    return ::pagesForView(state().pages);
}
