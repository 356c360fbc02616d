#pragma once

#include "core/l10n/localized_text.h"

// The texts of contacts, friend requests, the blacklist and user profiles.
TextTable contactsTexts();
