#pragma once

#include <QString>

// Cleans what the language model sends back before anything shows or stores it: code fences,
// JSON wrappers (up to four layers), note lines and empty lines go; the rest is trimmed.
QString sanitizeTranslationText(const QString& raw);
