#pragma once

#include "core/l10n/localized_text.h"

#include <span>

// Hands in the program's texts for AppLocalizations: `all` holds every table (the first table that
// names a key keeps it), `errorMessages` the table of AppLocalizations::errorMessage. Replaces what
// was handed in before. Meant for a namespace-scope initialiser of the floor that holds the tables
// (app/l10n); until then every key comes back unchanged.
bool installTextTables(std::span<const TextTable> all, TextTable errorMessages);
