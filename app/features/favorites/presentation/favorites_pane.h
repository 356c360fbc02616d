#pragma once

#include "core/router/route_definition.h"
#include "core/router/route_page.h"
#include "features/favorites/models/favorite_item.h"

#include <QList>

#include <functional>
#include <optional>

class ProviderContainer;

// Where the favourites pages open and what they open with.
namespace favorites_pane {

inline constexpr const char* kFavoritesPath = "/favorites";
inline constexpr const char* kNotePath = "/favorites/note";
inline constexpr const char* kForwardPath = "/chat-forward";

// The favourites page; embedded for the detail pane, else as its route shows it.
RoutePage favoritesPage(bool selectMode, bool embedded);
// The note page of `existing`, or of a new note.
RoutePage notePage(const std::optional<FavoriteItem>& existing, bool embedded);

// "/favorites" (select mode exactly when the query's "select" is "true"), also in the detail pane,
// and "/favorites/note" with a FavoriteItem (any other argument, or none, opens a new note).
QList<RouteDefinition> routes();

// Shows the note page as the detail pane's only page; the favourites page it replaced is gone.
void showNote(ProviderContainer& container, const std::optional<FavoriteItem>& existing);
// The note page in the pane was left by its back arrow: the list is reloaded when a stored note
// exists, and the pane shows the favourites page again. A note page that leaves the pane any
// other way calls nothing.
void noteClosed(ProviderContainer& container, bool stored);

// Whether the program has the forward target page that favourites are forwarded with.
bool canForward(ProviderContainer& container);
// Opens the forward target page for `items`; `onSent` hears true when everything was sent, false
// for any other ending.
void forward(ProviderContainer& container, const QList<FavoriteItem>& items,
             std::function<void(bool sent)> onSent);

} // namespace favorites_pane
