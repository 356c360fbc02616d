#pragma once

#include "core/router/route_page.h"

#include <QList>

// The pages of the detail pane, bottom first; the last is the one shown. It has no equality on
// purpose: every change of the stack installs a new value that its watchers are told about, also
// when it holds the same pages as before (showing the chat that is already open).
struct DetailPaneStack {
    QList<RoutePage> pages;
};
