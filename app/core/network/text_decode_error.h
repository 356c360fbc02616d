#pragma once

#include <stdexcept>

// Bytes that do not decode in their character set, or a character set that is not known.
class TextDecodeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
