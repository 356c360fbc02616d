#pragma once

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

// Shows the note page as the detail pane's only page. When it answers (a saved note exists or
// not), the list is reloaded when one does, and the pane shows the favourites page again; a note
// page that leaves the pane any other way changes nothing.
void showNote(ProviderContainer& container, const std::optional<FavoriteItem>& existing);

// Whether the program has the forward target page that favourites are forwarded with.
bool canForward();
// Opens the forward target page for `items`; `onSent` hears true when everything was sent, false
// for any other ending.
void forward(ProviderContainer& container, const QList<FavoriteItem>& items,
             std::function<void(bool sent)> onSent);

} // namespace favorites_pane
