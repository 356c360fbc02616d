#pragma once

#include "core/l10n/localized_text.h"

// The texts of a chat's history pages (search, by date, media, files, contact cards) and of the
// chat file picker.
TextTable chatHistoryTexts();
