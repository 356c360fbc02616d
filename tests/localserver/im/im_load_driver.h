#pragma once

#include "im/listeners.h"
#include "im/ws_im_sdk.h"

#include <QElapsedTimer>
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
        int clients = 10;
        int messagesPerClient = 50;
        int groupSize = 5;
        // Sends each client keeps in flight.
        int window = 4;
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

Q_SIGNALS:
    void acknowledged(const QString& msgID);

private:
    class Client;
    struct Target {
        QString conversationKey;
        QString receiver;
        QString groupId;
    };

    void sendNext(Client& client);
    void onDelivered(Client& client, const im::MessageRecord& message);
    QList<QString> recipientsOf(const Client& sender, const Target& target) const;

    Config m_config;
    std::vector<std::unique_ptr<Client>> m_clients;
    QHash<QString, QStringList> m_groupMembers;
    QElapsedTimer m_clock;
    QList<qint64> m_latenciesNs;
    Report m_report;
    int m_inFlight = 0;
    int m_stopAfter = -1;
    bool m_stopped = false;
};
