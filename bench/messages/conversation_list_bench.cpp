// Prints the conversation list's figures, one "name value" line each. The model is the one the
// messages page shows (its rows, with titles and search), attached as the page attaches it.
//   merge_one_change_10k_median_us  one incoming change merged into 10,000 conversations,
//                                   re-sorted and published to the page's rows (median of 201)
//   merge_one_change_10k_max_us     the slowest of those
//   merge_one_change_10k_cpu_median_us  this thread's CPU time for each of those changes
//                                   (median; what a busy machine does not stretch)
//   merge_one_change_10k_cpu_max_us the most of those
//   merge_view_resets               resets and layout changes the view was sent for those 201
//                                   changes (each would throw a scrolled list back to the top)
//   search_keystroke_10k_median_us  one keystroke of a search over the 10,000 rows, with 2,000
//                                   contacts whose remarks are tile titles (median of 60)
//   search_keystroke_10k_max_us     the slowest of those
//   load_cached_list_10k_ms         reading, decoding and sorting a stored list of 10,000
//   list_10k_rss_kb                 what the process's peak resident memory grew by while the
//                                   list of 10,000 (with its model) was loaded
//   peak_rss_kb                     the process's peak resident memory at the end

#include "app/features/messages/conversation_test_app.h"
#include "features/contacts/providers/contacts_notifier.h"
#include "features/messages/data/conversation_list_cache.h"
#include "features/messages/presentation/models/conversation_rows_model.h"
#include "features/messages/presentation/pages/messages_page_state.h"
#include "features/messages/utils/conversation_order.h"
#include "im/conversation_json.h"
#include "im/fake_im_sdk.h"
#include "localserver/accounts/user_store.h"
#include "localserver/contacts/contacts_store.h"
#include "localserver/testing/test_server.h"
#include "support/page_bench.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int kConversations = 10000;
constexpr int kChanges = 201;
constexpr int kContacts = 2000;
const QString kAnnaId = QStringLiteral("u1000002");

qint64 peakRssKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:")) {
            return line.mid(6).trimmed().split(' ').first().toLongLong();
        }
    }
    return -1;
}

QString contactId(int i)
{
    return QStringLiteral("u%1").arg(4000000 + i);
}

// Anna's friends, each with a remark that her tiles show as the title.
void seedContacts(localserver::TestServer& server)
{
    auto& users = *server.context().services().find<localserver::UserStore>();
    localserver::ContactsStore contacts(server.context().database());
    const QString now = QStringLiteral("2026-01-01T08:00:00.000Z");
    for (int i = 0; i < kContacts; ++i) {
        localserver::UserRecord user;
        user.id = contactId(i);
        user.phone = QStringLiteral("+1202%1").arg(5000000 + i);
        user.passwordHash = QStringLiteral("x");
        user.displayName = QStringLiteral("Contact %1").arg(i);
        users.create(user);
        contacts.addFriendship(kAnnaId, user.id, now);
        contacts.setRemark(kAnnaId, user.id, QStringLiteral("Remark %1").arg(i), now);
    }
}

qint64 median(QList<qint64> values)
{
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

im::ConversationRecord row(int i, qint64 activeTime)
{
    im::ConversationRecord record;
    // The first conversations are with the contacts.
    record.userID = i < kContacts ? contactId(i) : QStringLiteral("bench%1").arg(i);
    record.conversationID = im::c2cConversationId(record.userID);
    record.type = im::ConversationType::C2c;
    record.showName = QStringLiteral("Bench user %1").arg(i);
    record.faceUrl = QStringLiteral("https://example.invalid/a/%1.png").arg(i);
    record.activeTime = activeTime;
    record.unreadCount = i % 4;
    record.isPinned = i % 500 == 0;
    im::MessageRecord last;
    last.setElement(im::TextElem{QStringLiteral("the last message of conversation %1").arg(i)});
    last.timestamp = activeTime;
    last.status = im::MessageStatus::Sent;
    record.lastMessage = last;
    return record;
}

void print(const char* name, qint64 value)
{
    std::printf("%s %lld\n", name, static_cast<long long>(value));
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    localserver::TestServer server;
    if (!server.isRunning()) {
        std::fprintf(stderr, "local server: %s\n", qPrintable(server.errorString()));
        return 1;
    }
    seedContacts(server);
    TempPreferenceStore preferences;
    InMemorySecureStore secrets;
    im::FakeImSdk sdk;
    QList<im::ConversationRecord> rows;
    rows.reserve(kConversations);
    for (int i = 0; i < kConversations; ++i) {
        rows.append(row(i, 1'700'000'000 + i));
    }
    sdk.seedConversations(rows);

    const qint64 rssBefore = peakRssKb();
    ConversationTestApp app(server.baseUrl(), preferences, secrets, &sdk);
    app.signIn(ConversationTestApp::kAnnaPhone);
    MessagesPageState page;
    page.attach(app.container);
    ConversationRowsModel& model = *page.rowsModel();
    waitForTask(app.container.read(contactsProvider).loadContacts());
    if (app.container.read(contactsProvider).state().count() < kContacts) {
        std::fprintf(stderr, "contacts: %d\n",
                     app.container.read(contactsProvider).state().count());
        return 1;
    }
    while (app.listState().hasMore) {
        waitForTask(app.list().loadMore());
        if (app.listState().status != ConversationListStatus::ready) {
            std::fprintf(stderr, "paging failed\n");
            return 1;
        }
    }
    if (model.rowCount() != kConversations) {
        std::fprintf(stderr, "model holds %d rows\n", model.rowCount());
        return 1;
    }
    print("list_10k_rss_kb", peakRssKb() - rssBefore);

    int resets = 0;
    QObject::connect(&model, &QAbstractItemModel::modelReset, [&resets] { ++resets; });
    QObject::connect(&model, &QAbstractItemModel::layoutChanged, [&resets] { ++resets; });
    QList<qint64> micros;
    QList<qint64> cpuMicros;
    qint64 now = 1'800'000'000;
    auto* random = QRandomGenerator::global();
    for (int i = 0; i < kChanges; ++i) {
        const int which = random->bounded(kConversations);
        im::ConversationRecord changed = row(which, ++now);
        changed.isPinned = false;
        const ConversationPtr* listBefore = app.listState().conversations.constData();
        const qint64 cpuBefore = page_bench::threadCpuMicros();
        QElapsedTimer timer;
        timer.start();
        // The model follows the holder inside the state change, so the list's new state is the
        // model's too. The wait looks for a new list only: looking the change up in it would
        // add the bench's own pass over 10,000 ids to the figure.
        sdk.raiseConversationsChanged({changed});
        while (app.listState().conversations.constData() == listBefore) {
            QCoreApplication::processEvents();
        }
        micros.append(timer.nsecsElapsed() / 1000);
        cpuMicros.append(page_bench::threadCpuMicros() - cpuBefore);
        if (app.listState().find(changed.conversationID)->activeTime != now) {
            std::fprintf(stderr, "the list changed without the change\n");
            return 1;
        }
    }
    print("merge_one_change_10k_median_us", median(micros));
    print("merge_one_change_10k_max_us", *std::max_element(micros.cbegin(), micros.cend()));
    print("merge_one_change_10k_cpu_median_us", median(cpuMicros));
    print("merge_one_change_10k_cpu_max_us",
          *std::max_element(cpuMicros.cbegin(), cpuMicros.cend()));
    print("merge_view_resets", resets);

    // Typing "remark 19" and clearing it again, six times over.
    QList<qint64> keystrokes;
    const QString typed = QStringLiteral("remark 19");
    for (int round = 0; round < 6; ++round) {
        for (int length = 1; length <= typed.size(); ++length) {
            QElapsedTimer timer;
            timer.start();
            page.setSearchText(typed.left(length));
            keystrokes.append(timer.nsecsElapsed() / 1000);
        }
        const int matches = model.rowCount();
        QElapsedTimer timer;
        timer.start();
        page.setSearchText(QString());
        keystrokes.append(timer.nsecsElapsed() / 1000);
        // "Remark 19", "Remark 190".."Remark 199", "Remark 1900".."Remark 1999".
        if (matches != 111 || model.rowCount() != kConversations) {
            std::fprintf(stderr, "search found %d, then %d\n", matches, model.rowCount());
            return 1;
        }
    }
    print("search_keystroke_10k_median_us", median(keystrokes));
    print("search_keystroke_10k_max_us", *std::max_element(keystrokes.cbegin(), keystrokes.cend()));

    ConversationListCache cache(preferences.store());
    QJsonArray stored;
    for (const auto& record : rows) {
        stored.append(im::conversationToJson(record));
    }
    preferences.store().setString(
        ConversationListCache::keyFor(QStringLiteral("bench")),
        QString::fromUtf8(QJsonDocument(stored).toJson(QJsonDocument::Compact)));
    QElapsedTimer loadTimer;
    loadTimer.start();
    const auto cached = waitForTask(cache.read(QStringLiteral("bench")));
    QList<ConversationPtr> restored;
    restored.reserve(cached.size());
    for (const auto& record : cached) {
        restored.append(std::make_shared<const im::ConversationRecord>(record));
    }
    sortConversations(restored);
    print("load_cached_list_10k_ms", loadTimer.elapsed());
    if (restored.size() != kConversations) {
        std::fprintf(stderr, "cache read %lld\n", static_cast<long long>(restored.size()));
        return 1;
    }
    print("peak_rss_kb", peakRssKb());
    return 0;
}
