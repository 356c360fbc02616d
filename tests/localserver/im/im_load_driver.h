#pragma once

#include "im/listeners.h"
#include "im/ws_im_sdk.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QUrl>

#include <functional>
#include <memory>

// Many real SDK clients sending at once to their groups and to peers, with the checks that
// matter under load: nothing acknowledged is lost, each conversation keeps its order, unread
// counts come out exact. It reports throughput and delivery latency.
class ImLoadDriver : public QObject {
    Q_OBJECT

public:
    struct Config {
        QUrl serviceUrl;
        // All clients of the load, wherever they run.
        int clients = 10;
        int messagesPerClient = 50;
        int groupSize = 5;
        // Sends each client keeps in flight.
        int window = 4;
        // The clients this driver runs: `hosted` of them from `firstHosted` (-1: all). The others
        // run in other processes; their users and groups must then exist already (`groupIdOf`).
        int firstHosted = 0;
        int hosted = -1;
        // The signature of a user, as the service will accept it.
        std::function<QString(const QString& userId)> signatureFor;
    };

    struct Report {
        QString error;
        int acknowledged = 0;
        int failed = 0;
        int expectedDeliveries = 0;
        int deliveries = 0;
        int duplicates = 0;
        int outOfOrder = 0;
        int unreadMismatches = 0;
        double seconds = 0;
        double messagesPerSecond = 0;
        double p50LatencyMs = 0;
        double p99LatencyMs = 0;
        // On the machine's monotonic clock, shared by every process: the first send, the last
        // acknowledgement and each delivery's latency.
        qint64 startNs = 0;
        qint64 lastAckNs = 0;
        QList<qint64> latenciesNs;
        QStringList acknowledgedIds;
        // The acknowledged messages of each sender.
        QHash<QString, QStringList> acknowledgedBy;

        bool clean() const
        {
            return error.isEmpty() && failed == 0 && deliveries == expectedDeliveries &&
                   duplicates == 0 && outOfOrder == 0 && unreadMismatches == 0;
        }
    };

    explicit ImLoadDriver(Config config, QObject* parent = nullptr);
    ~ImLoadDriver() override;

    // Logs every client in and makes the groups; false with `error` set when that fails.
    bool prepare(QString* error);
    // Sends everything and waits for every acknowledgement and delivery (or the timeout). With
    // `stopAfterAcks`, stops sending once that many were acknowledged (for a crash test).
    Report run(int timeoutMs, int stopAfterAcks = -1);
    // After `run`: checks each client's unread counts against what it received.
    void checkUnread(Report& report);

    static QString userIdOf(int index);
    // The group of consecutive clients from `start`, owned by the first of them.
    static QString groupIdOf(int start);
    // The members of each group, by group id.
    static QHash<QString, QStringList> groupsOf(const Config& config);
    // Nanoseconds on the monotonic clock that all processes of the machine share.
    static qint64 nowNs();
    // Fills p50 and p99 from the latencies.
    static void summarize(Report& report);

Q_SIGNALS:
    void acknowledged(const QString& msgID);

private:
    class Client;
    struct Target {
        QString conversationKey;
        QString receiver;
        QString groupId;
    };

    bool hostsAll() const;
    // What `client` receives when every other client sends all its messages.
    int expectedFor(int index) const;
    void sendNext(Client& client);
    void onDelivered(Client& client, const im::MessageRecord& message);
    QList<QString> recipientsOf(const Client& sender, const Target& target) const;

    Config m_config;
    std::vector<std::unique_ptr<Client>> m_clients;
    QHash<QString, QStringList> m_groupMembers;
    Report m_report;
    int m_inFlight = 0;
    int m_stopAfter = -1;
    bool m_stopped = false;
};
