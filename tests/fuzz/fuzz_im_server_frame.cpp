// One frame a client sends to the local IM service, handled by the service's own session code:
// the input is delivered as a text frame on the socket of a session logged in as "alice", so a
// malformed frame takes the same path as one from the network. A login (or administrator login)
// frame goes to a session of its own that has not logged in, so logins are fuzzed too. Each
// frame runs to its answer: the requests of a turn run in the service's group commit on a later
// turn of the event loop, so the harness lets the posted work run (the commit, the answers and
// what they queue) before the session goes. The service runs on a real SQLite database in a
// temporary directory. Each input starts from the same state: a new session, a fresh login and
// the same few users and group, and the service is emptied again afterwards, so inputs do not
// depend on each other and memory stays flat.
#include "localserver/core/database.h"
#include "localserver/core/migration_runner.h"
#include "localserver/core/server_context.h"
#include "localserver/im/im_schema.h"
#include "localserver/im/im_service.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QWebSocket>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

using localserver::im::ImAdmin;
using localserver::im::ImService;

// The account the frames come from, the peers it can reach and a group they share.
const QString kSender = QStringLiteral("alice");
const QString kFriend = QStringLiteral("bob");
const QString kStranger = QStringLiteral("carol");
const QString kGroup = QStringLiteral("fuzzgroup");

void require(bool ok)
{
    if (!ok) {
        std::abort(); // the harness itself could not set up its state
    }
}

class Harness {
public:
    Harness()
    {
        require(m_directory.isValid());
        QString error;
        auto settings = localserver::ServerSettings::forDataDir(
            m_directory.path(),
            {{QStringLiteral("im_signature_secret"), QStringLiteral("fuzz")},
             {QStringLiteral("im_admin_key"), QStringLiteral("fuzz-admin")}},
            &error);
        require(settings.has_value());
        m_context = std::make_unique<localserver::ServerContext>(*settings);
        m_context->database().open();
        // Durability is the server's promise to clients, not a property fuzzing looks at; the
        // syncs it costs would make each input wait for the disk.
        m_context->database().exec(QStringLiteral("PRAGMA synchronous=OFF"));
        localserver::MigrationRunner(m_context->database())
            .apply(localserver::im::imMigrations(), QStringLiteral("2026-01-01T00:00:00Z"));
        m_service = std::make_unique<ImService>(
            *m_context, localserver::im::ImSettings::fromServerSettings(m_context->settings()));
        m_service->start();
        const auto signature = m_service->admin().issueUserSig(kSender, 365 * 24 * 3600);
        require(signature.ok());
        m_login = QString::fromUtf8(
            QJsonDocument(
                QJsonObject{{QStringLiteral("type"), QStringLiteral("req")},
                            {QStringLiteral("id"), 1},
                            {QStringLiteral("op"), QStringLiteral("login")},
                            {QStringLiteral("params"),
                             QJsonObject{{QStringLiteral("appId"), 1},
                                         {QStringLiteral("userId"), kSender},
                                         {QStringLiteral("userSig"), signature.data->userSig}}}})
                .toJson(QJsonDocument::Compact));
    }

    ~Harness()
    {
        m_service.reset();
        m_context->database().close();
    }

    void handle(const QString& frame)
    {
        seed();
        // The socket never connects: the session reads what it "receives" and its answers go
        // nowhere, exactly as for a peer that stopped reading.
        auto* socket = new QWebSocket();
        m_service->accept(std::unique_ptr<QWebSocket>(socket));
        if (!isLogin(frame)) {
            Q_EMIT socket->textMessageReceived(m_login);
            runToAnswers();
        }
        Q_EMIT socket->textMessageReceived(frame);
        runToAnswers();
        Q_EMIT socket->disconnected();
        m_service->admin().reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }

private:
    static bool isLogin(const QString& frame)
    {
        const QJsonValue op = QJsonDocument::fromJson(frame.toUtf8()).object().value(u"op");
        return op == QJsonValue(QStringLiteral("login")) ||
               op == QJsonValue(QStringLiteral("adminLogin"));
    }

    // The group commit, the answers and whatever they post in turn (a bounded number of rounds:
    // nothing the service posts posts again without a new frame).
    static void runToAnswers()
    {
        for (int round = 0; round < 4; ++round) {
            QCoreApplication::sendPostedEvents();
        }
    }

    void seed()
    {
        ImAdmin& admin = m_service->admin();
        require(admin.setProfile(kSender, QStringLiteral("Alice"), {}).ok());
        require(admin.setProfile(kFriend, QStringLiteral("Bob"), {}).ok());
        require(admin.setProfile(kStranger, QStringLiteral("Carol"), {}).ok());
        require(admin.setFriendship(kSender, kFriend, QStringLiteral("B"), {}).ok());
        ::im::CreateGroupParams params;
        params.groupID = kGroup;
        params.groupName = QStringLiteral("Fuzz");
        params.initialMembers = {{kFriend}};
        require(admin.createGroup(kSender, params).ok());
    }

    QTemporaryDir m_directory;
    std::unique_ptr<localserver::ServerContext> m_context;
    std::unique_ptr<ImService> m_service;
    QString m_login;
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication application(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Harness harness;
    harness.handle(QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size)));
    return 0;
}
