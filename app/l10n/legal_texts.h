#pragma once

#include "core/l10n/localized_text.h"

// The titles of the agreement pages.
TextTable legalTexts();
