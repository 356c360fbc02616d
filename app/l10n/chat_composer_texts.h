#pragma once

#include "core/l10n/localized_text.h"

// The texts of the chat composer: its tools, the emoji panel, the mention picker, the pasted
// image and copied file banners and the attachment pickers.
TextTable chatComposerTexts();
