/*
 * Keeps the detail pane's page stack and, beside it, a list with one result handler per page.
 * `show` and `push` add pages, while `pop`, `popToRoot` and `clear` all go through `dropTo`. Each
 * operation updates the handlers first, then the state, and calls handlers of removed pages last,
 * so watchers and handlers find both lists in step.
 */
#include "features/shell/providers/desktop_detail_pane_notifier.h"

#include "core/state/provider_container.h"
#include "features/auth/providers/auth_notifier.h"
#include "features/contacts/utils/session_change.h"

const Provider<DesktopDetailPaneNotifier>
    desktopDetailPaneProvider(QStringLiteral("desktopDetailPane"),
                              [](Ref&) { return std::make_unique<DesktopDetailPaneNotifier>(); });

DetailPaneStack DesktopDetailPaneNotifier::build(Ref& ref)
{
    ref.listen(authProvider, [this](const AuthState& previous, const AuthState& next) {
        // Other auth changes leave the pages alone. Going through `clear` also answers openers
        // still waiting.
        if (session_change::endsSession(previous, next)) {
            clear();
        }
    });
    return DetailPaneStack{};
}

void DesktopDetailPaneNotifier::show(const RoutePage& page)
{
    // One empty handler pairs with the one new page. The old handlers are taken out first, so one
    // that opens a page itself works on the new stack and cannot be called twice.
    QList<ResultHandler> replaced = std::exchange(m_handlers, {ResultHandler()});
    setState(DetailPaneStack{{page}});
    for (auto it = replaced.rbegin(); it != replaced.rend(); ++it) {
        if (*it) {
            (*it)(QVariant());
        }
    }
}

void DesktopDetailPaneNotifier::push(const RoutePage& page)
{
    push(page, ResultHandler());
}

void DesktopDetailPaneNotifier::push(const RoutePage& page, ResultHandler onResult)
{
    QList<RoutePage> pages = state().pages;
    pages.append(page);
    m_handlers.append(std::move(onResult));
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

void DesktopDetailPaneNotifier::pushForResult(const QUrl& source, const QVariantMap& properties,
                                              const QString& key, const QJSValue& onResult)
{
    ResultHandler handler;
    // Anything but a function leaves the handler empty, and the page is pushed as one nobody waits
    // on.
    if (onResult.isCallable()) {
        handler = [onResult, engine = m_jsEngine](const QVariant& result) mutable {
            // The engine may be gone by the time the page closes; the callback is then skipped.
            if (engine) {
                onResult.call({result.isValid() ? engine->toScriptValue(result) : QJSValue()});
            }
        };
    }
    push(RoutePage{source, properties, key}, std::move(handler));
}

void DesktopDetailPaneNotifier::pop(const QVariant& result)
{
    // On an empty stack the depth is -1, which `dropTo` ignores.
    dropTo(state().pages.size() - 1, result);
}

void DesktopDetailPaneNotifier::popToRoot()
{
    dropTo(1);
}

void DesktopDetailPaneNotifier::clear()
{
    dropTo(0);
}

void DesktopDetailPaneNotifier::dropTo(qsizetype depth, const QVariant& topResult)
{
    if (depth < 0 || depth >= state().pages.size()) {
        return;
    }
    // With three pages and depth 1, two handlers are cut off: index 1, the top, gets `topResult`,
    // then index 0 gets none.
    QList<ResultHandler> dropped = m_handlers.mid(depth);
    m_handlers.resize(depth);
    setState(DetailPaneStack{state().pages.first(depth)});
    // The top page first, as it leaves first; a handler may open the next page itself.
    for (qsizetype i = dropped.size() - 1; i >= 0; --i) {
        if (dropped[i]) {
            dropped[i](i == dropped.size() - 1 ? topResult : QVariant());
        }
    }
}

QVariantList DesktopDetailPaneNotifier::pagesForView() const
{
    // The leading `::` picks the free function; without it the member's own name would hide it.
    return ::pagesForView(state().pages);
}
