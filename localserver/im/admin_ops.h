#pragma once

#include "localserver/im/op_router.h"

namespace localserver::im {

class ImAdmin;

// The administrator interface over the WebSocket: "admin.<operation>" after an administrator
// login, each a thin reading of parameters around ImAdmin.
class AdminOps {
public:
    explicit AdminOps(ImAdmin& admin);

    void registerOps(OpRouter& router);

private:
    ImAdmin& m_admin;
};

} // namespace localserver::im
