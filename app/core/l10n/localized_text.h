#pragma once

#include <span>

// One user-visible text in the three interface languages. Placeholders are %1, %2, ... and
// appear in every language.
struct LocalizedText {
    const char16_t* key;
    const char16_t* zh;
    const char16_t* ru;
    const char16_t* en;
};

// The texts of one area, in a file of the area's own.
using TextTable = std::span<const LocalizedText>;
