#pragma once

namespace localserver {

class LocalServer;

// Adds every area of the build to the server, in the order of their ORDER numbers (the
// definition is generated from the varmesh_add_localserver_area calls).
void addStandardAreas(LocalServer& server);

} // namespace localserver
