#pragma once

class ProviderContainer;

// The favourites list, when something holds it, loads its first page again, so that the pages
// that show it take in a favourite stored past the holder (the chat's Favorite action). A list
// nobody holds yet loads fresh at its first read anyway.
void refreshHeldFavorites(ProviderContainer& container);
