#pragma once

#include <functional>

// Ends the process at once with `exitCode`, without the quit sequence: output is flushed, no
// destructor runs. Tests replace the ending with a handler of their own.
void exitProcess(int exitCode);

// An empty handler restores the real ending.
void setProcessExitHandlerForTesting(std::function<void(int exitCode)> handler);
