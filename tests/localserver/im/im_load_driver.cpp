/*
 * Puts an IM service under load: it logs in a set of SDK clients, has them send numbered,
 * time-stamped texts and checks what arrives. prepare() must succeed before run(), because it
 * creates the clients and fills their queues. run() starts several send chains per client; each
 * answer in sendNext() updates the report and starts the next send, while arriving messages go
 * through the client's listener to onDelivered(). Both paths write to m_report, which a timer in
 * run() polls to decide when the load is finished. checkUnread() comes last, since it compares
 * against counts gathered during the run.
 */
#include "im_load_driver.h"

#include "im/im_promise.h"
#include "sdk/im/future_wait.h"

#include <QEventLoop>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <chrono>

using namespace im;

// One simulated user: its own SDK, the sends it has to make and what it has received. The driver
// holds it by unique_ptr, so its address stays fixed and pending answers can keep a reference to
// it.
class ImLoadDriver::Client : public QObject, public MessageListener {
public:
    Client(ImLoadDriver& driver, QString userId)
        : driver(driver)
        , id(std::move(userId))
    {
        sdk.messageManager().addMessageListener(this);
    }

    // Shuts the SDK down while the hashes that onDelivered() fills still exist; being declared
    // after `sdk`, they are destroyed before it.
    ~Client() override { sdk.uninitialize(); }

    void onNewMessage(const MessageRecord& message) override { driver.onDelivered(*this, message); }

    ImLoadDriver& driver;
    QString id;
    int index = 0;
    WsImSdk sdk;
    QList<Target> queue;
    // Position in `queue`, shared by all send chains of this client; sendNext() advances it before
    // posting, so no target is taken twice.
    int nextIndex = 0;
    QHash<QString, int> sentPerConversation;
    // Per conversation key: the last (sender, index) and seq seen, and how many arrived.
    QHash<QString, QHash<QString, int>> lastIndex;
    QHash<QString, qint64> lastSeq;
    // Leaves duplicates out, because checkUnread() compares it with the service's unread count.
    QHash<QString, int> receivedIn;
    QSet<QString> seenIds;
};

ImLoadDriver::ImLoadDriver(Config config, QObject* parent)
    : QObject(parent)
    , m_config(std::move(config))
{}

// Defaulted here because unique_ptr needs the complete Client to delete it, and the header only
// declares that class.
ImLoadDriver::~ImLoadDriver() = default;

QString ImLoadDriver::userIdOf(int index)
{
    // Pads to three digits, so 7 gives "load007". prepare() gets the number back by skipping four
    // characters, so the prefix must keep that length.
    return QStringLiteral("load%1").arg(index, 3, 10, QLatin1Char('0'));
}

QString ImLoadDriver::groupIdOf(int start)
{
    return QStringLiteral("loadgroup%1").arg(start, 3, 10, QLatin1Char('0'));
}

// Cuts the clients into blocks of groupSize, which must be positive for the loop to advance. The
// last block may be shorter: 12 clients in groups of 5 give indexes 0-4, 5-9 and 10-11.
QHash<QString, QStringList> ImLoadDriver::groupsOf(const Config& config)
{
    QHash<QString, QStringList> groups;
    for (int start = 0; start < config.clients; start += config.groupSize) {
        QStringList& members = groups[groupIdOf(start)];
        for (int i = start; i < qMin(start + config.groupSize, config.clients); ++i) {
            members.append(userIdOf(i));
        }
    }
    return groups;
}

qint64 ImLoadDriver::nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

bool ImLoadDriver::hostsAll() const
{
    // The answer also selects how expected deliveries are found: counted from acknowledgements
    // when every sender is here, computed up front otherwise.
    return m_config.hosted < 0 ||
           (m_config.firstHosted == 0 && m_config.hosted >= m_config.clients);
}

int ImLoadDriver::expectedFor(int index) const
{
    // Each sender alternates: even sends to its group, odd ones to the next user.
    const int toGroup = (m_config.messagesPerClient + 1) / 2;
    // With 10 clients, 50 messages each and groups of 5, client 7 gets 25 from each of the 4
    // others in its group and 25 from client 6, so 125. An odd message count gives the extra one
    // to the group.
    const int toPeer = m_config.messagesPerClient / 2;
    const int groupStart = index - index % m_config.groupSize;
    const int groupEnd = qMin(groupStart + m_config.groupSize, m_config.clients);
    // The sender whose next user is this client; adding `clients` before the modulo makes client 0
    // wrap to the last one. A single client would be its own peer, and that share is then left
    // out.
    const int peerSender = (index + m_config.clients - 1) % m_config.clients;
    return (groupEnd - groupStart - 1) * toGroup + (peerSender != index ? toPeer : 0);
}

bool ImLoadDriver::prepare(QString* error)
{
    const int first = hostsAll() ? 0 : m_config.firstHosted;
    const int end = hostsAll() ? m_config.clients : first + m_config.hosted;
    for (int i = first; i < end; ++i) {
        auto client = std::make_unique<Client>(*this, userIdOf(i));
        InitOptions options;
        options.serviceUrl = m_config.serviceUrl;
        options.requestTimeoutMs = 60000;
        if (!testing::await(client->sdk.initialize(1, nullptr, options)).ok()) {
            *error = QStringLiteral("initialisation failed");
            return false;
        }
        const auto login =
            testing::await(client->sdk.login(client->id, m_config.signatureFor(client->id)), 30000);
        if (!login.ok()) {
            *error = QStringLiteral("login of %1 failed: %2 %3")
                         .arg(client->id)
                         .arg(login.code)
                         .arg(login.desc);
            return false;
        }
        client->index = i;
        // Clients are added in index order, so when all are hosted the position in m_clients
        // equals the client's index. Group creation below depends on that.
        m_clients.push_back(std::move(client));
    }
    m_groupMembers = groupsOf(m_config);
    if (hostsAll()) {
        // The first member of each group owns it and makes it.
        for (auto it = m_groupMembers.cbegin(); it != m_groupMembers.cend(); ++it) {
            CreateGroupParams params;
            params.groupID = it.key();
            params.groupName = it.key();
            for (const auto& member : it.value().mid(1)) {
                params.initialMembers.append({member});
            }
            // "load005" without its first four characters reads as 5, the owner's position in
            // m_clients.
            const int owner = it.value().first().mid(4).toInt();
            const auto created =
                testing::await(m_clients.at(owner)->sdk.groupManager().createGroup(params), 30000);
            if (!created.ok()) {
                *error = QStringLiteral("group creation failed: %1").arg(created.desc);
                return false;
            }
        }
    }
    // Each client alternates between its group and the next user.
    for (const auto& owned : m_clients) {
        Client& client = *owned;
        const QString group = groupIdOf(client.index - client.index % m_config.groupSize);
        const QString peer = userIdOf((client.index + 1) % m_config.clients);
        for (int n = 0; n < m_config.messagesPerClient; ++n) {
            if (n % 2 == 0) {
                client.queue.append({QStringLiteral("group_") + group, QString(), group});
            } else {
                // Sorting the two ids gives both directions one key: load003 and load004 share
                // "c2c:load003,load004" whoever sends.
                const QString low = qMin(client.id, peer);
                const QString high = qMax(client.id, peer);
                client.queue.append(
                    {QStringLiteral("c2c:") + low + QLatin1Char(',') + high, peer, QString()});
            }
        }
    }
    // Wait until the group rows have reached everyone, so they do not count as load.
    QTest::qWait(200);
    return true;
}

QList<QString> ImLoadDriver::recipientsOf(const Client& sender, const Target& target) const
{
    if (!target.receiver.isEmpty()) {
        return {target.receiver};
    }
    QStringList members = m_groupMembers.value(target.groupId);
    members.removeAll(sender.id);
    return members;
}

void ImLoadDriver::sendNext(Client& client)
{
    // Ends only this chain; sends already in flight still get their answers counted.
    if (m_stopped || client.nextIndex >= client.queue.size()) {
        return;
    }
    const Target target = client.queue.at(client.nextIndex++);
    // Numbers run from 1 for each sender and conversation, which lets onDelivered() spot a gap or
    // a swap.
    const int index = ++client.sentPerConversation[target.conversationKey];
    // Five parts separated by '|', which onDelivered() splits again; the last is the send time
    // from which it computes the latency.
    const QString text = QStringLiteral("load|%1|%2|%3|%4")
                             .arg(client.id, target.conversationKey)
                             .arg(index)
                             .arg(nowNs());
    SendOptions options;
    options.receiverUserId = target.receiver;
    options.groupId = target.groupId;
    ++m_inFlight;
    // Each answer calls sendNext() again, after a failure too, so one failed send does not stall
    // its chain. `target` is captured by value because the local is gone by then.
    onAnswer(client.sdk.messageManager().postMessage(
                 *client.sdk.messageManager().makeTextMessage(text).data, options),
             this, [this, &client, target](const ImResult<MessageRecord>& sent) {
                 --m_inFlight;
                 if (sent.ok()) {
                     ++m_report.acknowledged;
                     m_report.acknowledgedIds.append(sent.data->msgID);
                     m_report.acknowledgedBy[client.id].append(sent.data->msgID);
                     m_report.lastAckNs = nowNs();
                     // Only acknowledged sends raise the expectation, so a failed one is not
                     // waited for. A delivery may be counted before its acknowledgement.
                     if (hostsAll()) {
                         m_report.expectedDeliveries +=
                             static_cast<int>(recipientsOf(client, target).size());
                     }
                     Q_EMIT acknowledged(sent.data->msgID);
                     if (m_stopAfter >= 0 && m_report.acknowledged >= m_stopAfter) {
                         m_stopped = true;
                     }
                 } else {
                     ++m_report.failed;
                     if (m_report.error.isEmpty()) {
                         m_report.error =
                             QStringLiteral("send failed: %1 %2").arg(sent.code).arg(sent.desc);
                     }
                 }
                 sendNext(client);
             });
}

void ImLoadDriver::onDelivered(Client& client, const MessageRecord& message)
{
    const auto* text = message.elem<TextElem>();
    if (text == nullptr || !text->text.startsWith(QLatin1String("load|"))) {
        return;
    }
    const QStringList parts = text->text.split(QLatin1Char('|'));
    if (parts.size() != 5) {
        return;
    }
    // Repeats leave before the latency, order and unread bookkeeping, so they show up only as
    // duplicates.
    if (client.seenIds.contains(message.msgID)) {
        ++m_report.duplicates;
        return;
    }
    client.seenIds.insert(message.msgID);
    ++m_report.deliveries;
    m_report.latenciesNs.append(nowNs() - parts.at(4).toLongLong());
    const QString conversation = message.conversationId();
    const QString& sender = parts.at(1);
    const int index = parts.at(3).toInt();
    int& last = client.lastIndex[conversation][sender];
    qint64& lastSeq = client.lastSeq[conversation];
    // A new entry starts at 0, so the first index must be 1. `last` then follows whatever arrived:
    // 1, 3, 4 counts one fault, at 3, not two.
    if (index != last + 1 || message.seqNumber() <= lastSeq) {
        ++m_report.outOfOrder;
    }
    last = index;
    lastSeq = message.seqNumber();
    ++client.receivedIn[conversation];
}

ImLoadDriver::Report ImLoadDriver::run(int timeoutMs, int stopAfterAcks)
{
    m_report = {};
    m_stopAfter = stopAfterAcks;
    m_stopped = false;
    // Acknowledgements of senders in other processes are not seen here, so the full total is set
    // before the first send.
    if (!hostsAll()) {
        for (const auto& client : m_clients) {
            m_report.expectedDeliveries += expectedFor(client->index);
        }
    }
    m_report.startNs = nowNs();
    m_report.lastAckNs = m_report.startNs;
    for (const auto& client : m_clients) {
        // Starts `window` chains; as each answer starts at most one new send, no client exceeds
        // that many in flight.
        for (int i = 0; i < m_config.window; ++i) {
            sendNext(*client);
        }
    }
    QEventLoop loop;
    QTimer check;
    connect(&check, &QTimer::timeout, &loop, [&] {
        const bool sendsDone = m_inFlight == 0;
        // Sends must be finished first, as an open one may still raise the expected total. After a
        // stop, missing deliveries are not waited for.
        if (sendsDone && (m_stopped || m_report.deliveries >= m_report.expectedDeliveries)) {
            loop.quit();
        }
    });
    check.start(5);
    // Bound to `loop`, so the timer cannot fire once run() has returned.
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    if (m_inFlight > 0 || m_report.deliveries < m_report.expectedDeliveries) {
        // An earlier send error is kept, and a deliberate stop is not reported as a timeout.
        if (m_report.error.isEmpty() && !m_stopped) {
            m_report.error = QStringLiteral("timed out with %1 sends in flight, %2 of %3 delivered")
                                 .arg(m_inFlight)
                                 .arg(m_report.deliveries)
                                 .arg(m_report.expectedDeliveries);
        }
    }
    summarize(m_report);
    return m_report;
}

void ImLoadDriver::summarize(Report& report)
{
    // Time runs to the last acknowledgement, not the last delivery; the minimum of 1 ns keeps the
    // rate from dividing by zero.
    report.seconds = double(qMax<qint64>(report.lastAckNs - report.startNs, 1)) / 1e9;
    report.messagesPerSecond = report.acknowledged / report.seconds;
    std::sort(report.latenciesNs.begin(), report.latenciesNs.end());
    if (!report.latenciesNs.isEmpty()) {
        const auto at = [&](double share) {
            // With 10 sorted values, p50 takes index 5 and p99 index 9; the cap keeps the index
            // inside the list.
            const qsizetype index = qMin<qsizetype>(report.latenciesNs.size() - 1,
                                                    qsizetype(share * report.latenciesNs.size()));
            return double(report.latenciesNs.at(index)) / 1e6;
        };
        report.p50LatencyMs = at(0.50);
        report.p99LatencyMs = at(0.99);
    }
}

void ImLoadDriver::checkUnread(Report& report)
{
    for (const auto& client : m_clients) {
        const auto page = testing::await(
            client->sdk.conversationManager().fetchConversationPage(QStringLiteral("0"), 100),
            30000);
        if (!page.ok()) {
            report.error = QStringLiteral("conversation page failed: %1").arg(page.desc);
            return;
        }
        for (const auto& row : page.data->conversations) {
            // A conversation in which nothing was received must show 0, which is what value()
            // gives for a missing key.
            if (row.unreadCount != client->receivedIn.value(row.conversationID)) {
                ++report.unreadMismatches;
            }
        }
    }
}
