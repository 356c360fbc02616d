#pragma once

#include "core/l10n/localized_text.h"

// The texts of the chat engine: one-line message texts, group tips and dates.
TextTable chatTexts();
