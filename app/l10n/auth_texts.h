#pragma once

#include "core/l10n/localized_text.h"

// The texts of sign-in: the sign-in page, the QR-login panel, the sign-in form fields and the
// captcha flow.
TextTable authTexts();
