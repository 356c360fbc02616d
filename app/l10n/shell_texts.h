#pragma once

#include "core/l10n/localized_text.h"

// The desktop shell's texts: the rail's entries, the empty detail pane and the branches whose
// pages are not built yet.
TextTable shellTexts();
