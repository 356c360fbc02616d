#pragma once

#include "localserver/core/endpoints.h"
#include "localserver/todos/todo_access.h"
#include "localserver/todos/todo_endpoints.h"
#include "localserver/todos/todo_store.h"
#include "localserver/todos/todo_sync_sender.h"

namespace localserver {

class ServerContext;

// The shared to-dos of group conversations. Membership comes from the IM service's groups, and
// each change is announced to the group through the IM service's administrator interface.
class TodosArea final : public Endpoints {
public:
    explicit TodosArea(ServerContext& context);

    QString area() const override { return QStringLiteral("todos"); }
    QList<Migration> migrations() const override;
    void start() override;
    void registerRoutes(ApiRouter& router) override;
    void seed() override;

private:
    ServerContext& m_context;
    TodoAccess m_access;
    TodoStore m_store;
    TodoSyncSender m_sync;
    TodoEndpoints m_endpoints;
};

} // namespace localserver
