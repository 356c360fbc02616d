/*
 * Reloads the favourites only if the container already holds their notifier; testing first keeps
 * read from creating one.
 */
#include "features/favorites/providers/held_favorites_refresh.h"

#include "core/state/provider_container.h"
#include "features/favorites/providers/favorites_notifier.h"

void refreshHeldFavorites(ProviderContainer& container)
{
    if (container.exists(favoritesProvider)) {
        container.read(favoritesProvider).refresh();
    }
}
