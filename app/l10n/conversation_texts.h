#pragma once

#include "core/l10n/localized_text.h"

// The texts of the conversation list's previews and times.
TextTable conversationTexts();
