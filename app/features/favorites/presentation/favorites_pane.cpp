/*
 * Builds the favourites and note pages, maps them to routes and moves between them. The routes and
 * the detail pane use the same two page builders, and `embedded` tells a page which of them shows
 * it. In the pane, showNote puts the note page in place of the favourites page and noteClosed puts
 * the favourites page back. Forwarding goes through the app router instead.
 */
#include "features/favorites/presentation/favorites_pane.h"

#include "core/router/app_router.h"
#include "core/state/provider_container.h"
#include "features/chat_forward/models/chat_forward_args.h"
#include "features/favorites/providers/favorites_notifier.h"
#include "features/shell/providers/desktop_detail_pane_notifier.h"

namespace favorites_pane {

namespace {

QUrl qml(const char* file)
{
    return QUrl(QStringLiteral("qrc:/Varmesh/Favorites/") + QLatin1String(file));
}

bool selectModeOf(const RouteMatch& match)
{
    // Exact match: "TRUE" or "1" leaves select mode off.
    return match.queryValue(QStringLiteral("select")) == QLatin1String("true");
}

} // namespace

RoutePage favoritesPage(bool selectMode, bool embedded)
{
    return RoutePage{
        qml("FavoritesPage.qml"),
        {{QStringLiteral("selectMode"), selectMode}, {QStringLiteral("embedded"), embedded}},
        QString::fromLatin1(kFavoritesPath) +
            (selectMode ? QStringLiteral("?select=true") : QString())};
}

RoutePage notePage(const std::optional<FavoriteItem>& existing, bool embedded)
{
    QVariantMap properties{{QStringLiteral("embedded"), embedded}};
    // A new note gets no "existing" property at all.
    if (existing) {
        properties.insert(QStringLiteral("existing"), QVariant::fromValue(*existing));
    }
    // A favourite with the id "a1" gives "/favorites/note/a1", a new note just "/favorites/note".
    return RoutePage{qml("FavoriteNotePage.qml"), properties,
                     QString::fromLatin1(kNotePath) + (existing ? u'/' + existing->id : QString())};
}

QList<RouteDefinition> routes()
{
    return {
        {QString::fromLatin1(kFavoritesPath),
         -1,
         {},
         [](const RouteMatch& match) { return favoritesPage(selectModeOf(match), false); },
         [](const RouteMatch& match) { return favoritesPage(selectModeOf(match), true); }},
        {QString::fromLatin1(kNotePath),
         -1,
         {},
         [](const RouteMatch& match) {
             // The type is checked first because value() on another type returns a default
             // FavoriteItem, and the page would then edit a favourite with an empty id instead of
             // opening a new note.
             const bool isFavorite = match.extra.metaType() == QMetaType::fromType<FavoriteItem>();
             return notePage(isFavorite
                                 ? std::optional<FavoriteItem>(match.extra.value<FavoriteItem>())
                                 : std::nullopt,
                             false);
         }},
    };
}

void showNote(ProviderContainer& container, const std::optional<FavoriteItem>& existing)
{
    container.read(desktopDetailPaneProvider).show(notePage(existing, true));
}

void noteClosed(ProviderContainer& container, bool stored)
{
    if (stored) {
        container.read(favoritesProvider).refresh();
    }
    container.read(desktopDetailPaneProvider).show(favoritesPage(false, true));
}

bool canForward(ProviderContainer& container)
{
    return container.read(appRouterProvider).routeAt(QString::fromLatin1(kForwardPath)) != nullptr;
}

void forward(ProviderContainer& container, const QList<FavoriteItem>& items,
             std::function<void(bool sent)> onSent)
{
    // `onSent` is not called on this path, so a caller must not wait for it after passing no items
    // or when canForward is false.
    if (items.isEmpty() || !canForward(container)) {
        return;
    }
    // Favourites one by one, several targets allowed, no messages, abstracts, source title or
    // conversation.
    ChatForwardArgs arguments;
    arguments.mode = ChatForwardMode::oneByOne;
    arguments.favorites = items;
    arguments.allowMultiTarget = true;
    container.read(appRouterProvider)
        .push(QString::fromLatin1(kForwardPath), QVariant::fromValue(arguments),
              [onSent = std::move(onSent)](const QVariant& result) {
                  if (onSent) {
                      // Only a bool that is true counts as sent. An empty result, or another type
                      // such as the number 1, reports false.
                      onSent(result.typeId() == QMetaType::Bool && result.toBool());
                  }
              });
}

} // namespace favorites_pane
