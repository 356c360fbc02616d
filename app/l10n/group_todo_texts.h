#pragma once

#include "core/l10n/localized_text.h"

// The texts of group to-dos: the chat's notice of a to-do event and a to-do's meta line.
TextTable groupTodoTexts();
