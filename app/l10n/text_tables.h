#pragma once

#include "core/l10n/localized_text.h"

#include <span>

// Every area's table of texts. An area adds its table in text_tables.cpp.
std::span<const TextTable> allTextTables();
