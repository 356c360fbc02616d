#pragma once

#include "core/l10n/localized_text.h"

// The texts of the language and translation settings page.
TextTable languageSettingsTexts();
