#pragma once

#include <stdexcept>

// JSON that parsed but does not have the shape its reader expects (a member of the wrong type,
// a required member missing).
class JsonDecodeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
