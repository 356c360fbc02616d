#pragma once

#include <QString>

#include <functional>

class Ref;

namespace learn_language {

// The language code of the interface: "zh", "ru" or "en".
QString current(Ref& ref);
// Calls `onChange` whenever the interface locale changes to another value.
void onChange(Ref& ref, std::function<void()> onChange);

} // namespace learn_language
