#pragma once

#include "core/l10n/localized_text.h"

// The first-launch consent screen, its notice and the notification-permission prompt.
TextTable privacyTexts();
