#pragma once

#include "core/l10n/localized_text.h"

// The texts of the translate tool.
TextTable translateTexts();
