#pragma once

#include "core/l10n/localized_text.h"

// The texts of contacts and friend requests.
TextTable contactsTexts();
