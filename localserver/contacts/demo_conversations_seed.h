#pragma once

namespace localserver {

namespace im {
class ImAdmin;
} // namespace im

// The demo users' conversations on a new database, sent through the IM service's message path
// so that last messages and unread counts are the service's own: 王小明 with Анна and with Emily,
// and a group of the three, each with a few messages in Chinese, Russian and English.
class DemoConversationsSeed {
public:
    DemoConversationsSeed() = delete;

    // Does nothing without the IM service; a refused step is logged and the rest still runs.
    static void seed(im::ImAdmin* admin);
};

} // namespace localserver
