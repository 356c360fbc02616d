#pragma once

#include "localserver/core/endpoints.h"
#include "localserver/core/server_context.h"
#include "localserver/http/api_router.h"

#include <QObject>
#include <QUrl>

#include <memory>
#include <vector>

namespace localserver {

class HttpListener;
class RequestDispatcher;

// The stand-in backend: one HTTP server on loopback with the areas' routes, the WebSocket gateway
// and the SQLite database. Add the areas (addStandardAreas adds every area of the build), then
// start it.
class LocalServer : public QObject {
    Q_OBJECT

public:
    explicit LocalServer(ServerSettings settings, QObject* parent = nullptr);
    ~LocalServer() override;

    ServerContext& context() { return *m_context; }
    void addArea(std::unique_ptr<Endpoints> area);
    template <typename T> T* findArea() const
    {
        for (const auto& area : m_areas) {
            if (auto* found = dynamic_cast<T*>(area.get()))
                return found;
        }
        return nullptr;
    }

    // Opens the database, applies migrations, starts the areas, seeds a new database and listens.
    bool start(QString* error);
    bool isRunning() const { return m_port != 0; }
    quint16 port() const { return m_port; }
    QUrl baseUrl() const;
    // True when no key was configured and start() made one up (the program prints it).
    bool devKeyWasGenerated() const { return m_devKeyGenerated; }

    // Empties every table, drops the areas' in-memory state, the faults and the clock's shift,
    // then seeds the demo data again when asked.
    void resetData(bool seed);

private:
    void seedAll();

    std::unique_ptr<ServerContext> m_context;
    ApiRouter m_router;
    std::vector<std::unique_ptr<Endpoints>> m_areas;
    RequestDispatcher* m_dispatcher = nullptr;
    HttpListener* m_listener = nullptr;
    quint16 m_port = 0;
    bool m_devKeyGenerated = false;
};

} // namespace localserver
