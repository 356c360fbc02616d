// The chat holder under load, printing one "name value" line per figure:
//   incoming_burst_1k_median_us   the median time the holder takes to take in one message of a
//                                 burst of 1,000 (from the SDK's callback to its return)
//   incoming_burst_1k_p99_us      the 99th percentile of the same
//   incoming_burst_1k_total_ms    the whole burst, from the first callback to the last
//   incoming_burst_1k_rss_kib     how far the resident memory rose during the burst
//   open_cached_1k_ms             opening a chat whose message cache holds 1,000 records, until
//                                 the holder first publishes messages
//   active_burst_1k_median_us     the same burst into the chat in front, which the user reads at
//   active_burst_1k_p99_us        its newest messages (each message also marks the chat read;
//   active_burst_1k_total_ms      automatic translation is off, so that no request to the
//                                 translation service is timed)
// The session is real (the local server in-process); the IM SDK is the in-memory one, so the
// figures are the holder's own work, not the network's.
// Argument (optional): the number of messages of the burst and of the cache.

#include "app/features/messages/conversation_test_app.h"
#include "core/storage/platform_store_providers.h"
#include "features/chat/data/chat_message_cache.h"
#include "features/chat/providers/active_chat_notifier.h"
#include "features/chat/providers/chat_notifier.h"
#include "im/fake_im_sdk.h"
#include "im/message_factory.h"
#include "im/message_json.h"
#include "localserver/testing/test_server.h"
#include "support/in_memory_secure_store.h"
#include "support/temp_preference_store.h"
#include "support/wait_for_task.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <optional>

namespace {

const QString kPeer = ConversationTestApp::kWangId;

double percentile(QList<double> values, double share)
{
    if (values.isEmpty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    const auto index = static_cast<qsizetype>(share * double(values.size() - 1));
    return values.at(index);
}

long residentKib()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly)) {
        return 0;
    }
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields.at(1).toLong() * 4 : 0;
}

im::MessageRecord incoming(int i)
{
    im::MessageRecord message =
        *im::MessageFactory::text(
             QStringLiteral("incoming message number %1 with some text").arg(i))
             .data;
    message.msgID = QStringLiteral("in-%1").arg(i);
    message.userID = kPeer;
    message.sender = kPeer;
    message.status = im::MessageStatus::Sent;
    message.timestamp = 1'700'000'000 + i;
    return message;
}

im::MessageRecord incomingInGroup(int i, const QString& groupId)
{
    im::MessageRecord message = incoming(i);
    message.msgID = QStringLiteral("group-in-%1").arg(i);
    message.userID.clear();
    message.groupID = groupId;
    message.needReadReceipt = true;
    return message;
}

// Stamps the time on each side of the holder's listener: one registered before the holder, one
// after, and the SDK calls them in that order.
class Stamp final : public im::MessageListener {
public:
    explicit Stamp(QList<qint64>& stamps, const QElapsedTimer& clock)
        : m_stamps(stamps)
        , m_clock(clock)
    {}
    void onNewMessage(const im::MessageRecord&) override
    {
        m_stamps.append(m_clock.nsecsElapsed());
    }

private:
    QList<qint64>& m_stamps;
    const QElapsedTimer& m_clock;
};

// What a burst cost: the time the holder took for each message, the whole burst and how far the
// resident memory rose.
struct Burst {
    QList<double> applyUs;
    qint64 totalNs = 0;
    long rssKib = 0;
};

// `open` creates the holder and waits until it is ready (false when it never is); `raise` raises
// message i. Each message is stamped on both sides of the holder's listener: one listener
// registered before the holder was created, one after, and the SDK calls them in that order.
template <class Open, class Raise>
std::optional<Burst> runBurst(im::FakeImSdk& sdk, int count, Open open, Raise raise)
{
    QElapsedTimer clock;
    clock.start();
    QList<qint64> before, after;
    Stamp first(before, clock), last(after, clock);
    sdk.messageManager().addMessageListener(&first);
    const bool opened = open();
    sdk.messageManager().addMessageListener(&last);
    std::optional<Burst> burst;
    if (opened) {
        const long rssBefore = residentKib();
        for (int i = 0; i < count; ++i) {
            raise(i);
        }
        if (QTest::qWaitFor([&] { return after.size() == count && before.size() == count; },
                            600000)) {
            burst.emplace();
            burst->rssKib = residentKib() - rssBefore;
            for (qsizetype i = 0; i < count; ++i) {
                burst->applyUs.append(double(after.at(i) - before.at(i)) / 1000.0);
            }
            burst->totalNs = after.last() - before.first();
        }
    }
    sdk.messageManager().removeMessageListener(&first);
    sdk.messageManager().removeMessageListener(&last);
    return burst;
}

void printBurst(const char* name, int count, const Burst& burst, bool withRss)
{
    std::printf("%s_%dk_median_us %.1f\n", name, count / 1000, percentile(burst.applyUs, 0.5));
    std::printf("%s_%dk_p99_us %.1f\n", name, count / 1000, percentile(burst.applyUs, 0.99));
    std::printf("%s_%dk_total_ms %.1f\n", name, count / 1000, double(burst.totalNs) / 1e6);
    if (withRss) {
        std::printf("%s_%dk_rss_kib %ld\n", name, count / 1000, burst.rssKib);
    }
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 1000;

    localserver::TestServer server;
    if (!server.isRunning()) {
        std::fprintf(stderr, "local server: %s\n", qPrintable(server.errorString()));
        return 1;
    }
    TempPreferenceStore preferences;
    InMemorySecureStore secrets;
    im::FakeImSdk sdk;
    ConversationTestApp client(server.baseUrl(), preferences, secrets, &sdk);
    client.signIn(ConversationTestApp::kAnnaPhone);
    if (client.auth().state().status() != AuthStatus::authenticated) {
        std::fprintf(stderr, "sign-in failed\n");
        return 1;
    }
    const ChatTarget target{ChatKind::c2c, kPeer, QStringLiteral("Wang")};

    // The burst.
    ChatNotifier* chat = nullptr;
    const std::optional<Burst> burst = runBurst(
        sdk, count,
        [&] {
            chat = &client.container.read(chatProvider(target));
            return QTest::qWaitFor([chat] { return chat->state().status == ChatStatus::ready; },
                                   30000);
        },
        [&sdk](int i) { sdk.raiseNewMessage(incoming(i)); });
    if (!burst) {
        std::fprintf(stderr, "the chat did not load or the burst did not arrive\n");
        return 1;
    }
    if (chat->state().messages.size() != count) {
        std::fprintf(stderr, "the holder took in %lld of %d messages\n",
                     static_cast<long long>(chat->state().messages.size()), count);
        return 1;
    }
    printBurst("incoming_burst", count, *burst, true);

    // Opening a chat with a full cache: the entry is written as the cache writes it, with every
    // record kept.
    const ChatTarget cachedTarget{ChatKind::c2c, ConversationTestApp::kEmilyId,
                                  QStringLiteral("Emily")};
    QJsonArray stored;
    for (int i = 0; i < count; ++i) {
        im::MessageRecord message = incoming(i);
        message.userID = cachedTarget.id;
        stored.append(im::messageToJson(message));
    }
    preferences.store().setString(
        ChatMessageCache::keyFor(ConversationTestApp::kAnnaId, cachedTarget.conversationId()),
        QString::fromUtf8(QJsonDocument(stored).toJson(QJsonDocument::Compact)));
    QElapsedTimer opening;
    opening.start();
    ChatNotifier& cached = client.container.read(chatProvider(cachedTarget));
    if (!QTest::qWaitFor([&cached] { return !cached.state().messages.isEmpty(); }, 60000)) {
        std::fprintf(stderr, "the cache was not restored\n");
        return 1;
    }
    const double openMs = opening.nsecsElapsed() / 1e6;
    if (cached.state().messages.size() != count) {
        std::fprintf(stderr, "the restore showed %lld of %d messages\n",
                     static_cast<long long>(cached.state().messages.size()), count);
        return 1;
    }
    std::printf("open_cached_%dk_ms %.1f\n", count / 1000, openMs);

    // The burst into the chat in front, of a group: receipts asked for, no partner's language
    // to save when translation is switched off.
    const ChatTarget activeTarget{ChatKind::workGroup, QStringLiteral("bench-group"),
                                  QStringLiteral("Bench")};
    ChatNotifier* active = nullptr;
    const std::optional<Burst> activeBurst = runBurst(
        sdk, count,
        [&] {
            client.container.read(activeChatProvider).setActive(activeTarget);
            active = &client.container.read(chatProvider(activeTarget));
            if (!QTest::qWaitFor([active] { return active->state().status == ChatStatus::ready; },
                                 30000)) {
                return false;
            }
            const QString language = active->state().targetLanguage;
            waitForTask(active->applyTranslationSettings(false, false, true, language));
            return true;
        },
        [&sdk, &activeTarget](int i) { sdk.raiseNewMessage(incomingInGroup(i, activeTarget.id)); });
    if (!activeBurst || active->state().messages.size() != count) {
        std::fprintf(stderr, "the burst into the chat in front did not arrive in full\n");
        return 1;
    }
    printBurst("active_burst", count, *activeBurst, false);
    return 0;
}
