/*
 * Picks OpenGL or the software renderer in two steps: one reads the environment and, where it
 * matters, asks the X server for its extensions; the other decides from those facts alone, without
 * touching the system. Both use runsOnX, so the server is not asked when its answer could not
 * change the choice. Where nothing is known, the choice is OpenGL.
 */
#include "scene_graph_choice.h"

#include <QtGlobal>

#include <array>
#include <cstdlib>
#include <xcb/xcb.h>

namespace {

// Extensions through which an X server hands a GPU to its clients: DRI3 and DRI2 for Mesa's
// drivers, NV-GLX for NVIDIA's own.
constexpr std::array kDirectRenderingExtensions{"DRI3", "DRI2", "NV-GLX"};

bool runsOnX(const DisplayFacts& facts)
{
    // A platform the user named outranks the session. Only the start is compared, so a value with
    // options after "xcb" still counts as X.
    if (!facts.platform.isEmpty()) {
        return facts.platform.startsWith("xcb");
    }
    return !facts.waylandSession;
}

std::optional<QSet<QByteArray>> queryX11Extensions()
{
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    // xcb_connect hands back an object even when it fails, so the error has to be asked for and
    // the object still has to be released.
    if (!connection || xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return std::nullopt;
    }
    // All requests first, then the answers: one round trip.
    std::array<xcb_query_extension_cookie_t, kDirectRenderingExtensions.size()> cookies{};
    for (std::size_t i = 0; i < kDirectRenderingExtensions.size(); ++i) {
        const QByteArray name(kDirectRenderingExtensions[i]);
        cookies[i] = xcb_query_extension(connection, quint16(name.size()), name.constData());
    }
    QSet<QByteArray> present;
    for (std::size_t i = 0; i < kDirectRenderingExtensions.size(); ++i) {
        xcb_query_extension_reply_t* reply =
            xcb_query_extension_reply(connection, cookies[i], nullptr);
        if (reply && reply->present) {
            present.insert(kDirectRenderingExtensions[i]);
        }
        // The caller owns each reply; free accepts the null of a failed request.
        std::free(reply);
    }
    xcb_disconnect(connection);
    return present;
}

} // namespace

SceneGraph chooseSceneGraph(const DisplayFacts& facts)
{
    if (!facts.quickBackend.isEmpty()) {
        return facts.quickBackend == "software" ? SceneGraph::Software : SceneGraph::OpenGl;
    }
    // No value and an empty set differ: without a value the server could not be asked and OpenGL
    // stays, while an empty set falls through the loop to Software.
    if (!runsOnX(facts) || !facts.x11Extensions) {
        return SceneGraph::OpenGl;
    }
    for (const char* extension : kDirectRenderingExtensions) {
        if (facts.x11Extensions->contains(extension)) {
            return SceneGraph::OpenGl;
        }
    }
    return SceneGraph::Software;
}

DisplayFacts readDisplayFacts()
{
    DisplayFacts facts;
    facts.quickBackend = qgetenv("QT_QUICK_BACKEND");
    facts.platform = qgetenv("QT_QPA_PLATFORM");
    facts.waylandSession = !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    if (facts.quickBackend.isEmpty() && runsOnX(facts) && !qEnvironmentVariableIsEmpty("DISPLAY")) {
        facts.x11Extensions = queryX11Extensions();
    }
    return facts;
}
