#pragma once

#include "core/l10n/localized_text.h"

// The update dialog.
TextTable appUpdateTexts();
