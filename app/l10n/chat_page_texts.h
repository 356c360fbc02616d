#pragma once

#include "core/l10n/localized_text.h"

// The texts of the chat page: its header, message list, bubbles, gallery, new-messages banner
// and composer.
TextTable chatPageTexts();
