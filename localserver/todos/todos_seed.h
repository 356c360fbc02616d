#pragma once

namespace localserver {

class ServerContext;
class TodoStore;

// The demo work group's to-dos on a new database: one open to-do of each demo user, one of them
// completed. Nothing when the demo group was not made (demo conversations off).
class TodosSeed {
public:
    TodosSeed() = delete;

    static void seed(ServerContext& context, TodoStore& store);
};

} // namespace localserver
