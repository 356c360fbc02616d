#pragma once

#include "core/l10n/localized_text.h"

// The texts of the pages around a chat: chat info, the member pages, the group to-dos, work
// group creation and the report of a chat partner.
TextTable chatInfoTexts();
