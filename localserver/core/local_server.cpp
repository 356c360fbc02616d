/*
 * Builds and runs the server, owning the context, the areas, the router and the listener. Areas
 * are added before start, which opens and migrates the database, starts the areas, registers their
 * routes, seeds a new database and listens last, so no request meets a half-prepared area.
 * Failures in start come back as false with a text. resetData empties the data of a running server
 * and reuses the seeding of the first start.
 */
#include "localserver/core/local_server.h"

#include "localserver/core/health_endpoints.h"
#include "localserver/core/iso_time.h"
#include "localserver/core/migration_runner.h"
#include "localserver/core/secret_tokens.h"
#include "localserver/core/server_log.h"
#include "localserver/dev/dev_control_endpoints.h"
#include "localserver/http/http_listener.h"
#include "localserver/http/request_dispatcher.h"

#include <QHostAddress>

namespace localserver {

LocalServer::LocalServer(ServerSettings settings, QObject* parent)
    : QObject(parent)
    , m_context(std::make_unique<ServerContext>(std::move(settings)))
{
    if (m_context->settings().verbose())
        QLoggingCategory::setFilterRules(QStringLiteral("varmesh.localserver.debug=true"));
    addArea(std::make_unique<HealthEndpoints>());
    addArea(
        std::make_unique<DevControlEndpoints>(*m_context, [this](bool seed) { resetData(seed); }));
}

LocalServer::~LocalServer()
{
    // The listener and its connections go first, so no request reaches a half-destroyed area.
    delete m_listener;
    // The listener was built on the dispatcher, so the dispatcher goes second; the areas follow
    // while the context still exists.
    delete m_dispatcher;
    m_areas.clear();
}

void LocalServer::addArea(std::unique_ptr<Endpoints> area)
{
    m_areas.push_back(std::move(area));
}

bool LocalServer::start(QString* error)
{
    try {
        ServerContext& context = *m_context;
        if (context.settings().devMode()) {
            QString key = context.settings().devKey();
            if (key.isEmpty()) {
                key = SecretTokens::urlSafe(24);
                m_devKeyGenerated = true;
            }
            context.setDevKey(key);
        }

        context.database().open();
        MigrationRunner migrations(context.database());
        // Asked before the migrations run, as they fill the ledger that this check must find
        // empty.
        const bool fresh = migrations.isFreshDatabase();
        QList<Migration> steps;
        for (const auto& area : m_areas)
            steps.append(area->migrations());
        migrations.apply(steps, toIsoTime(context.clock().now()));

        // The loops are separate so that all areas have their tables before the first one starts,
        // and all have started before the first route is registered.
        for (const auto& area : m_areas)
            area->start();
        for (const auto& area : m_areas)
            area->registerRoutes(m_router);
        if (fresh)
            seedAll();

        m_dispatcher = new RequestDispatcher(context, m_router, this);
        m_listener = new HttpListener(*m_dispatcher, context.webSockets(),
                                      HttpListener::limitsFrom(context.settings()), this);
        if (m_listener->listen(QHostAddress::LocalHost, context.settings().port()))
            m_port = m_listener->serverPort();
        // m_port stays 0 unless listening worked, so it doubles as the sign of failure and as the
        // state behind isRunning.
        if (m_port == 0) {
            *error = QStringLiteral("cannot listen on 127.0.0.1:%1").arg(context.settings().port());
            return false;
        }
        context.setBaseUrl(baseUrl());
        return true;
    } catch (const std::exception& failure) {
        *error = QString::fromUtf8(failure.what());
        return false;
    }
}

QUrl LocalServer::baseUrl() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_port));
}

void LocalServer::resetData(bool seed)
{
    Database& database = m_context->database();
    // Foreign keys cannot be switched inside a transaction; with them off, tables empty in any
    // order.
    database.exec(QStringLiteral("PRAGMA foreign_keys=OFF"));
    try {
        Transaction transaction(database);
        for (const QString& table : database.dataTables()) {
            // A quote inside a name is doubled, so a"b is written as "a""b".
            QString quoted = table;
            quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
            database.exec(QStringLiteral("DELETE FROM \"") + quoted + QLatin1Char('"'));
        }
        transaction.commit();
    } catch (...) {
        database.exec(QStringLiteral("PRAGMA foreign_keys=ON"));
        throw;
    }
    database.exec(QStringLiteral("PRAGMA foreign_keys=ON"));
    m_context->faults().clear();
    m_context->clock().reset();
    // What the areas hold in memory still describes the deleted rows, so it is dropped before
    // seeding writes new ones.
    for (const auto& area : m_areas)
        area->resetState();
    if (seed)
        seedAll();
    qCInfo(lcServer) << "data reset" << (seed ? "and seeded" : "without seed");
}

void LocalServer::seedAll()
{
    Database& database = m_context->database();
    // With one transaction per area, its rows land together or not at all, and a later area can
    // refer to those of an earlier one.
    for (const auto& area : m_areas) {
        Transaction transaction(database);
        area->seed();
        transaction.commit();
    }
}

} // namespace localserver
