#pragma once

#include "core/l10n/localized_text.h"

// The texts of the favourites page and the favourite note page.
TextTable favoritesTexts();
