/*
 * Finds, starting from a page, the container, the interface texts and the item to show a toast
 * over. Both toast functions look for the item first and look up the text only when there is one,
 * so without a page they do nothing.
 */
#include "chat_display_support.h"

#include "app_engine.h"
#include "core/l10n/app_localizations.h"
#include "core/l10n/locale_notifier.h"
#include "features/chat/presentation/pages/chat_page_state.h"
#include "shared/widgets/app_toast.h"

#include <QQmlEngine>
#include <QQuickItem>

namespace chat_display {

namespace {

// The page state sits in the page (in its content item, which QML did not make), over which
// toasts show.
QQuickItem* toastContext(const ChatPageState* page)
{
    QQuickItem* item = page ? qobject_cast<QQuickItem*>(page->parent()) : nullptr;
    // Climbs the visual parents until an item has a QML engine, and ends with null if none has.
    while (item && !qmlEngine(item)) {
        item = item->parentItem();
    }
    return item;
}

} // namespace

ProviderContainer* containerOf(const ChatPageState* page)
{
    AppEngine* engine = page ? AppEngine::of(page) : nullptr;
    return engine ? &engine->container() : nullptr;
}

const AppLocalizations& texts(const ChatPageState* page)
{
    ProviderContainer* container = containerOf(page);
    // Without a container the default locale chooses the texts, so callers get texts even with a
    // null page.
    return lookupAppLocalizations(container ? container->read(localeProvider).state() : QLocale());
}

void infoToast(const ChatPageState* page, const QString& textKey)
{
    if (QQuickItem* context = toastContext(page)) {
        AppToast::instance().info(context, texts(page).text(textKey));
    }
}

void errorToast(const ChatPageState* page, const QString& errorKey)
{
    if (QQuickItem* context = toastContext(page)) {
        AppToast::instance().error(context, texts(page).errorMessage(errorKey));
    }
}

} // namespace chat_display
