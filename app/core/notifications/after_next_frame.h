#pragma once

#include <functional>

// Runs `action` once, when the root navigator's window has drawn its next frame, or on the next
// turn of the event loop when no window is shown.
void afterNextFrame(std::function<void()> action);
