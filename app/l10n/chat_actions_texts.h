#pragma once

#include "core/l10n/localized_text.h"

// The texts of the message menu, multi-select, the forward target page and the merged history.
TextTable chatActionsTexts();
