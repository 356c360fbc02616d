/*
 * Declares the profile area's text table, which text_tables.cpp collects.
 */
#pragma once

#include "core/l10n/localized_text.h"

TextTable profileTexts();
