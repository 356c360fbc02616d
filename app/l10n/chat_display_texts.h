#pragma once

#include "core/l10n/localized_text.h"

// The texts of the chat screen's translation display, its translation settings sheet, the pinned
// and to-do banners and replies.
TextTable chatDisplayTexts();
