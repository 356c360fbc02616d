#pragma once

#include "core/l10n/localized_text.h"

// The message keys that repositories and state holders report, with their texts: the table of
// AppLocalizations::errorMessage.
TextTable errorMessageTexts();
