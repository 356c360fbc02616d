#pragma once

#include "core/l10n/localized_text.h"

// The tray menu's texts.
TextTable windowTexts();
