#pragma once

#include <QByteArray>
#include <QSet>

#include <optional>

// How the window is drawn. A display whose X server offers no direct rendering (a virtual
// display such as Xvfb, a remote or VNC session) gives OpenGL only through Mesa's software
// rasterizer, which compiles every shader with LLVM: there Qt Quick's own software renderer
// starts in a third of the time and about half the memory, so the program draws with it.
enum class SceneGraph { OpenGl, Software };

// What the choice looks at, read before the application exists.
struct DisplayFacts {
    // QT_QUICK_BACKEND and QT_QPA_PLATFORM as set by the user (empty when unset).
    QByteArray quickBackend;
    QByteArray platform;
    bool waylandSession = false;
    // The X server's extensions; none when no X display could be reached.
    std::optional<QSet<QByteArray>> x11Extensions;
};

SceneGraph chooseSceneGraph(const DisplayFacts& facts);

// The environment's facts, and the X server's extensions when the program will run on X.
DisplayFacts readDisplayFacts();
