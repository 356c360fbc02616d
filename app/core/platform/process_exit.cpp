/*
 * Ends the process, unless a handler is set; exitProcess then calls it and returns to its caller.
 */
#include "core/platform/process_exit.h"

#include <cstdio>
#include <cstdlib>

namespace {

std::function<void(int)>& exitHandler()
{
    static std::function<void(int)> handler;
    return handler;
}

} // namespace

void exitProcess(int exitCode)
{
    if (const auto& handler = exitHandler()) {
        handler(exitCode);
        return;
    }
    // _Exit need not write out stdio buffers, so this comes first.
    std::fflush(nullptr);
    std::_Exit(exitCode);
}

void setProcessExitHandlerForTesting(std::function<void(int exitCode)> handler)
{
    exitHandler() = std::move(handler);
}
