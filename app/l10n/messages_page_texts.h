#pragma once

#include "core/l10n/localized_text.h"

// The messages page's texts: its header, body states, system row and plus menu, and the
// conversation tile with its action menu.
TextTable messagesPageTexts();
