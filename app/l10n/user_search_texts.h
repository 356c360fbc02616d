#pragma once

#include "core/l10n/localized_text.h"

// The texts of people search and its recent searches.
TextTable userSearchTexts();
