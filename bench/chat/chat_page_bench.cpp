// Prints the chat page's figures for a chat with 100,000 messages in its history of which
// 1,000 are loaded, one "name value" line each:
//   load_1k_rows_ms           signing in, opening the page and loading 1,000 messages into it
//                             (filling the stand-in IM service with the history not counted)
//   load_1k_rows_cpu_ms       the process's CPU time over the same span (the local server runs
//                             in this process too), which a busy machine does not stretch
//   scroll_frames             frames rendered while the list scrolled from the newest message to
//                             the oldest loaded one
//   scroll_frame_median_ms    median time from a touchpad's swipe of 240 pixels sent to the window
//                             to the scene graph swapping the frame that shows it (rows built,
//                             polished, rendered)
//   scroll_frame_p99_ms       99th percentile of those (the target is at most 16)
//   scroll_frame_cpu_median_ms  median CPU time of this thread per frame, from the move to the
//                             swap (the frames are rendered on this thread)
//   scroll_frame_cpu_p99_ms   99th percentile of those
//   rows_created              row objects the list built while scrolling past the 1,000 rows
//   wheel_reached_oldest      1 when wheel events sent to the window, one notch (120) per frame
//                             as a mouse sends them, brought the oldest of the 1,000 rows into
//                             view from the newest end, else 0
//   wheel_steps               the notches that took
//   wheel_snapbacks           notches after which what the user reads had moved back toward the
//                             newest end (a row on screen lower than before; must be 0)
//   wheel_frame_p99_ms        99th percentile of the time from a notch to the swap of the frame
//                             that shows it (the target is at most 16)
//   incoming_row_median_us    median time from the IM SDK handing over a new message to its row
//                             inserted into the open page's list, over 1,000 messages
//   incoming_row_p99_us       99th percentile of those
//   incoming_row_inserts      row inserts for those 1,000 messages (one each: 1000)
//   delta_to_row_ms           median time from a piece of a streamed translation reaching the
//                             chat's holder to the frame that shows its message's row with the
//                             grown text, over 200 pieces (the target is at most 16)
//   delta_to_row_p99_ms       99th percentile of those
//   model_resets              resets of the page's row model during all of it (must be 0)
//   rss_1k_rows_kb            resident memory with the page showing its 1,000 rows
// The platform is offscreen unless QT_QPA_PLATFORM says otherwise. Frames are rendered on this
// thread as soon as they are asked for, so a frame time is the program's work and not a wait
// for the next vertical blank.

#include "core/state/provider_container.h"
#include "features/chat/presentation/models/chat_row_model.h"
#include "features/chat/presentation/pages/chat_page_state.h"
#include "features/chat/providers/chat_notifier.h"
#include "im/fake_im_sdk.h"
#include "support/fake_im_qml_app.h"
#include "support/page_bench.h"
#include "support/wait_for_task.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQuickItem>
#include <QTest>
#include <QWheelEvent>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <utility>

namespace {

constexpr int kHistory = 100'000;
constexpr int kLoaded = 1000;
constexpr int kIncoming = 1000;
constexpr int kDeltas = 200;
constexpr qreal kStep = 240;
constexpr int kScrollTimeoutMs = 300'000;
const QString kAnnaId = QStringLiteral("u1000002");
const QString kPeer = QStringLiteral("u1000001");

// Texts of several lengths and scripts, some own, a few days apart now and then.
im::MessageRecord message(int i, qint64 time)
{
    static const QStringList texts{
        QStringLiteral("Привет! Как дела? 😊"),
        QStringLiteral("你好，今天下午三点见面可以吗？我们可以一起练习口语。"),
        QStringLiteral("Sure, let's meet at three. I will bring the vocabulary list we talked "
                       "about yesterday, and we can go through the hardest words together."),
        QStringLiteral("Договорились 👍"),
        QStringLiteral("好的"),
    };
    im::MessageRecord record;
    record.msgID = QStringLiteral("m%1").arg(i);
    record.timestamp = time;
    record.status = im::MessageStatus::Sent;
    record.isSelf = i % 3 == 0;
    record.sender = record.isSelf ? kAnnaId : kPeer;
    record.userID = kPeer;
    record.nickName = record.isSelf ? QStringLiteral("Анна") : QStringLiteral("王小明");
    record.setElement(im::TextElem{texts.at(i % texts.size())});
    return record;
}

void print(const char* name, qint64 value)
{
    std::printf("%s %lld\n", name, static_cast<long long>(value));
    std::fflush(stdout);
}

void printMs(const char* name, qint64 micros)
{
    std::printf("%s %.2f\n", name, micros / 1000.0);
    std::fflush(stdout);
}

// The lowest message row wholly inside the list's viewport: its key and its top in the list.
std::pair<QString, qreal> lowestWholeRow(QQuickItem* view)
{
    auto* content = view->property("contentItem").value<QQuickItem*>();
    std::pair<QString, qreal> found{QString(), 0};
    qreal lowest = -1;
    for (QQuickItem* row : content->childItems()) {
        const QString key = row->property("messageKey").toString();
        if (key.isEmpty() || !row->isVisible()) {
            continue;
        }
        const QRectF box = row->mapRectToItem(view, QRectF(0, 0, row->width(), row->height()));
        if (box.top() >= 0 && box.bottom() <= view->height() && box.bottom() > lowest) {
            lowest = box.bottom();
            found = {key, box.top()};
        }
    }
    return found;
}

// Where the row of `key` starts in the list's viewport, if it is built.
std::optional<qreal> topOf(QQuickItem* view, const QString& key)
{
    auto* content = view->property("contentItem").value<QQuickItem*>();
    for (QQuickItem* row : content->childItems()) {
        if (row->property("messageKey").toString() == key) {
            return row->mapToItem(view, QPointF(0, 0)).y();
        }
    }
    return std::nullopt;
}

int fail(const char* why)
{
    std::fprintf(stderr, "%s\n", why);
    return 1;
}

qint64 percentile(QList<qint64> values, int percent)
{
    std::sort(values.begin(), values.end());
    return values.at(std::min<qsizetype>(values.size() - 1, values.size() * percent / 100));
}

} // namespace

int main(int argc, char** argv)
{
    page_bench::renderFramesAtOnce();
    QGuiApplication application(argc, argv);
    QElapsedTimer loading;
    loading.start();
    const double loadCpuBefore = page_bench::processCpuMs();
    FakeImQmlApp app(QSize(900, 800));
    if (!app.isReady()) {
        return fail(qPrintable(app.errorString()));
    }
    // Filling the stand-in IM service with the history is no part of what the user waits for.
    QElapsedTimer seeding;
    seeding.start();
    const double seedingCpuBefore = page_bench::processCpuMs();
    const qint64 start = QDateTime::currentSecsSinceEpoch() - kHistory * 60;
    QList<im::MessageRecord> history;
    history.reserve(kHistory);
    for (int i = 0; i < kHistory; ++i) {
        history.append(message(i, start + i * 60));
    }
    app.sdk.seedMessages(history);
    history.clear();
    const qint64 seedingMs = seeding.elapsed();
    const double seedingCpuMs = page_bench::processCpuMs() - seedingCpuBefore;
    if (!app.signIn(QStringLiteral("+79161234567"))) {
        return fail("the session or the IM service did not start");
    }
    QmlHost& host = *app.host;
    ProviderContainer& container = app.container();
    im::FakeImSdk& sdk = app.sdk;
    const ChatTarget target{ChatKind::c2c, kPeer, QStringLiteral("王小明")};
    QQuickItem* page = host.load(QUrl(QStringLiteral("qrc:/Varmesh/Chat/ChatPage.qml")),
                                 {{QStringLiteral("target"), QVariant::fromValue(target)},
                                  {QStringLiteral("embedded"), true}});
    if (!page || !host.show()) {
        return fail("the page did not show");
    }
    auto* state = page->property("pageState").value<ChatPageState*>();
    ChatRowModel* rows = state ? state->rowModel() : nullptr;
    ChatNotifier& chat = container.read(chatProvider(target));
    if (!rows ||
        !QTest::qWaitFor([&] { return chat.state().status == ChatStatus::ready; }, 20000)) {
        return fail("the chat did not load");
    }

    while (chat.state().messages.size() < kLoaded) {
        const qsizetype before = chat.state().messages.size();
        waitForTask(chat.loadMore());
        if (chat.state().messages.size() == before) {
            return fail("an older page did not load");
        }
    }
    QQuickItem* view = findItem(page, QStringLiteral("messageList"));
    if (!view ||
        !QTest::qWaitFor([&] { return view->isVisible() && rows->rowCount() >= kLoaded; }, 10000)) {
        return fail("the list did not show");
    }
    const qint64 loadMs = loading.elapsed() - seedingMs;
    const double loadCpuMs = page_bench::processCpuMs() - loadCpuBefore - seedingCpuMs;
    QTest::qWait(200);

    // Scrolling from the newest message up to the oldest loaded one.
    QQuickWindow& window = host.window();
    page_bench::DelegateCount rowViews(view, "messageKey");
    const int rowsLoaded = rows->rowCount();
    int resets = 0;
    QObject tracking;
    QObject::connect(rows, &QAbstractItemModel::modelReset, &tracking, [&resets] { ++resets; });
    QList<qint64> frameCpuMicros;
    const QPointF swipeAt = view->mapToScene(QPointF(view->width() / 2, view->height() / 2));
    int swipes = 0;
    const std::optional<QList<qint64>> times = page_bench::frameTimes(
        window,
        [&] {
            const qreal top = view->property("originY").toReal() - 12;
            const qreal y = view->property("contentY").toReal();
            if (y <= top + 0.5 || rows->rowCount() != rowsLoaded || swipes >= 5 * kLoaded) {
                return false;
            }
            // A touchpad's swipe: it says the pixels to move.
            QWheelEvent swipe(swipeAt, window.mapToGlobal(swipeAt), QPoint(0, int(kStep)),
                              QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                              false);
            QCoreApplication::sendEvent(&window, &swipe);
            window.update();
            ++swipes;
            return true;
        },
        [&] { rowViews.collect(); }, kScrollTimeoutMs, &frameCpuMicros);
    const qreal reachedY = view->property("contentY").toReal();
    if (!times || times->isEmpty() ||
        (rows->rowCount() == rowsLoaded &&
         reachedY > view->property("originY").toReal() - 12 + 0.5)) {
        return fail("the list did not reach its oldest loaded message");
    }
    const QList<qint64>& frameMicros = *times;
    const qint64 rss = page_bench::residentKb();

    // From the newest end again, up to the oldest of the 1,000 rows by the wheel, a notch a
    // frame, as a mouse scrolls.
    QMetaObject::invokeMethod(view, "scrollToLatest");
    QTest::qWait(300);
    const QString oldestKey = QStringLiteral("m%1").arg(kHistory - kLoaded);
    const QPointF wheelAt = view->mapToScene(QPointF(view->width() / 2, view->height() / 2));
    const auto oldestShown = [&] {
        const std::optional<qreal> top = topOf(view, oldestKey);
        return top && *top >= 0;
    };
    int wheelSteps = 0;
    int snapbacks = 0;
    std::pair<QString, qreal> watched;
    const std::optional<QList<qint64>> wheelTimes = page_bench::frameTimes(
        window,
        [&] {
            // What the last notch did, once its frame and what followed it have run.
            if (!watched.first.isEmpty()) {
                const std::optional<qreal> top = topOf(view, watched.first);
                if (top && *top < watched.second - 0.5) {
                    ++snapbacks;
                }
            }
            if (oldestShown() || wheelSteps >= 5 * kLoaded) {
                return false;
            }
            watched = lowestWholeRow(view);
            QWheelEvent notch(wheelAt, window.mapToGlobal(wheelAt), QPoint(), QPoint(0, 120),
                              Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(&window, &notch);
            // A frame also when the notch moved nothing, so that the next one comes.
            window.update();
            ++wheelSteps;
            return true;
        },
        [] {}, kScrollTimeoutMs);
    if (!wheelTimes || wheelTimes->isEmpty()) {
        return fail("the wheel did not end");
    }
    const bool wheelReachedOldest = oldestShown();

    // Back at the newest end, 1,000 messages arrive one after another.
    QMetaObject::invokeMethod(view, "scrollToLatest");
    QTest::qWait(300);
    if (!QTest::qWaitFor([&] { return state->isNearBottom(); }, 5000)) {
        return fail("the list did not return to the newest end");
    }
    QElapsedTimer clock;
    clock.start();
    int inserts = 0;
    qint64 insertedAt = -1;
    QObject::connect(rows, &QAbstractItemModel::rowsInserted, &tracking,
                     [&](const QModelIndex&, int first, int last) {
                         inserts += last - first + 1;
                         insertedAt = clock.nsecsElapsed();
                     });
    QList<qint64> incomingMicros;
    const qint64 newest = QDateTime::currentSecsSinceEpoch();
    for (int i = 0; i < kIncoming; ++i) {
        const int before = inserts;
        insertedAt = -1;
        const qint64 handedAt = clock.nsecsElapsed();
        sdk.raiseNewMessage(message(kHistory + i, newest + i));
        if (!QTest::qWaitFor([&] { return inserts > before; }, 5000)) {
            return fail("an incoming message did not reach the list");
        }
        incomingMicros.append((insertedAt - handedAt) / 1000);
        // Let the frame that shows it be drawn before the next one arrives.
        QTest::qWait(1);
    }

    // A translation of the newest received message streams in, a piece at a time, into its
    // expanded row.
    waitForTask(chat.applyTranslationSettings(true, true, true, chat.state().targetLanguage));
    const QString streamedKey = QStringLiteral("m%1").arg(kHistory + kIncoming - 1);
    QQuickItem* streamedText = nullptr;
    QList<qint64> deltaMicros;
    qint64 changedAt = -1;
    qint64 swappedAt = -1;
    QObject::connect(&window, &QQuickWindow::frameSwapped, &tracking,
                     [&] { swappedAt = clock.nsecsElapsed(); });
    QString buffer;
    for (int i = 0; i < kDeltas; ++i) {
        buffer += QStringLiteral("词%1 ").arg(i);
        MessageTranslation piece;
        piece.status = MessageTranslationStatus::loading;
        piece.translatedText = buffer;
        changedAt = -1;
        swappedAt = -1;
        const qint64 reachedAt = clock.nsecsElapsed();
        chat.updateTranslation(streamedKey, piece);
        if (!streamedText) {
            // The first piece builds the row's translation part.
            (void)QTest::qWaitFor(
                [&] {
                    auto* content = view->property("contentItem").value<QQuickItem*>();
                    for (QQuickItem* row : content->childItems()) {
                        if (row->property("messageKey").toString() == streamedKey) {
                            streamedText = findItem(row, QStringLiteral("translatedText"));
                        }
                    }
                    return streamedText != nullptr;
                },
                5000);
            if (!streamedText) {
                return fail("the streamed translation did not show");
            }
            QTest::qWait(20);
            continue;
        }
        // The row follows the holder at once when it publishes; else the first look after the
        // change counts, and only a frame drawn after it shows the text.
        const auto grown = [&] {
            if (changedAt < 0 && streamedText->property("text").toString() == buffer.trimmed()) {
                changedAt = clock.nsecsElapsed();
            }
            return changedAt >= 0;
        };
        grown();
        if (!QTest::qWaitFor([&] { return grown() && swappedAt > changedAt; }, 5000)) {
            return fail("a piece of the translation did not reach its row");
        }
        deltaMicros.append((swappedAt - reachedAt) / 1000);
    }

    print("load_1k_rows_ms", loadMs);
    print("load_1k_rows_cpu_ms", qint64(loadCpuMs));
    print("scroll_frames", frameMicros.size());
    printMs("scroll_frame_median_ms", percentile(frameMicros, 50));
    printMs("scroll_frame_p99_ms", percentile(frameMicros, 99));
    printMs("scroll_frame_cpu_median_ms", percentile(frameCpuMicros, 50));
    printMs("scroll_frame_cpu_p99_ms", percentile(frameCpuMicros, 99));
    print("rows_created", rowViews.created());
    print("wheel_reached_oldest", wheelReachedOldest ? 1 : 0);
    print("wheel_steps", wheelSteps);
    print("wheel_snapbacks", snapbacks);
    printMs("wheel_frame_p99_ms", percentile(*wheelTimes, 99));
    print("incoming_row_median_us", percentile(incomingMicros, 50));
    print("incoming_row_p99_us", percentile(incomingMicros, 99));
    print("incoming_row_inserts", inserts);
    printMs("delta_to_row_ms", percentile(deltaMicros, 50));
    printMs("delta_to_row_p99_ms", percentile(deltaMicros, 99));
    print("model_resets", resets);
    print("rss_1k_rows_kb", rss);
    return 0;
}
