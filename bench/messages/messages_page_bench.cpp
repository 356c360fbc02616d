// Prints the messages page's figures with 10,000 conversations, one "name value" line each:
//   page_list_load_ms                signing in and loading every page of the list
//   page_list_load_cpu_ms            the process's CPU time over the same span (the local server
//                                    runs in this process too)
//   page_scroll_frames               frames rendered while the list scrolled from top to bottom
//   page_scroll_frame_median_us      median time from moving the list by 480 pixels to the
//                                    scene graph swapping the frame that shows it (the tiles
//                                    filled in, polished, synchronised and rendered)
//   page_scroll_frame_p99_us         99th percentile of those
//   page_scroll_frame_cpu_median_us  median CPU time of this thread per frame, from the move to
//                                    the swap (what a busy machine does not stretch)
//   page_scroll_frame_cpu_p99_us     99th percentile of those
//   page_wheel_frames                frames rendered while the mouse wheel turned over the list
//                                    (two notches before each frame), from its end upwards
//   page_wheel_frame_median_us       median time from a turn of the wheel to the swap of the
//                                    frame after it (the list moved by the wheel's step, the
//                                    tiles filled in, rendered)
//   page_wheel_frame_p99_us          99th percentile of those
//   page_wheel_frame_cpu_p99_us      99th percentile of this thread's CPU time per wheel frame
//   page_tiles_created               tile objects the list created while scrolling past all
//                                    10,000 rows (delegates are reused, so this stays near the
//                                    number of rows in view)
//   page_tiles_alive                 tile objects alive at the end
//   page_rss_before_kb               resident memory with the list of 10,000 loaded, before the
//                                    page is created
//   page_rss_after_kb                resident memory after the page was shown and scrolled
// The platform is offscreen unless QT_QPA_PLATFORM says otherwise (xcb under Xvfb). Frames are
// rendered on this thread (the basic render loop) and as soon as they are asked for, so a frame
// time is the program's work and not a wait for the next vertical blank.

#include "app/core/network/api_base_url.h"
#include "app/core/network/fake_package_info.h"
#include "core/config/package_info_provider.h"
#include "core/state/provider_container.h"
#include "features/auth/providers/auth_notifier.h"
#include "features/im/data/im_sdk_providers.h"
#include "features/im/providers/im_connection_notifier.h"
#include "features/messages/providers/conversation_list_notifier.h"
#include "features/privacy/data/notification_permission_prefs.h"
#include "im/fake_im_sdk.h"
#include "localserver/testing/test_server.h"
#include "support/page_bench.h"
#include "support/qml_host.h"
#include "support/wait_for_task.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQuickItem>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace {

constexpr int kConversations = 10000;
constexpr qreal kStep = 480;
constexpr int kScrollTimeoutMs = 300'000;
// Two notches move the list by 144 px, so the wheel's frames are a sample of this many, not a
// pass over all 10,000 rows.
constexpr int kWheelFrames = 1500;
constexpr int kNotchesPerFrame = 2;

im::ConversationRecord row(int i)
{
    im::ConversationRecord record;
    record.userID = QStringLiteral("bench%1").arg(i);
    record.conversationID = im::c2cConversationId(record.userID);
    record.type = im::ConversationType::C2c;
    record.showName = QStringLiteral("Bench user %1 · Пользователь · 用户").arg(i);
    record.activeTime = 1'700'000'000 + i;
    record.unreadCount = i % 7 == 0 ? 120 : i % 4;
    record.recvOpt = i % 11 == 0 ? 2 : 0;
    record.isPinned = i % 500 == 0;
    im::MessageRecord last;
    last.setElement(im::TextElem{QStringLiteral("the last message of conversation %1 😊").arg(i)});
    last.timestamp = record.activeTime;
    last.status = im::MessageStatus::Sent;
    record.lastMessage = last;
    return record;
}

void print(const char* name, qint64 value)
{
    std::printf("%s %lld\n", name, static_cast<long long>(value));
    std::fflush(stdout);
}

// CPU time (user and system) of this process so far, in milliseconds.
int fail(const char* why)
{
    std::fprintf(stderr, "%s\n", why);
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    page_bench::renderFramesAtOnce();
    QGuiApplication application(argc, argv);
    localserver::TestServer server;
    if (!server.isRunning()) {
        return fail(qPrintable(server.errorString()));
    }
    im::FakeImSdk sdk;
    QList<im::ConversationRecord> rows;
    rows.reserve(kConversations);
    for (int i = 0; i < kConversations; ++i) {
        rows.append(row(i));
    }
    sdk.seedConversations(rows);

    FakePackageInfo packageInfo{QStringLiteral("1.0.0"), QStringLiteral("1")};
    im::InitOptions imOptions;
    imOptions.serviceUrl = imServiceUrlFor(server.baseUrl());
    QmlHost host(QSize(420, 900));
    useApiBaseUrl(server.baseUrl().toString());
    ProviderContainer& container = host.container();
    container.overrideWithValue(packageInfoProvider, static_cast<PackageInfo*>(&packageInfo));
    container.overrideWithValue(imInitOptionsProvider, &imOptions);
    container.overrideWithValue(imSdkProvider, static_cast<im::ImSdk*>(&sdk));
    NotificationPermissionPrefs(host.preferences()).recordDeclined();

    QElapsedTimer loading;
    loading.start();
    const double loadCpuBefore = page_bench::processCpuMs();
    AuthNotifier& auth = container.read(authProvider);
    if (!QTest::qWaitFor([&] { return auth.state().status() != AuthStatus::loading; }, 10000)) {
        return fail("the session did not start");
    }
    waitForTask(
        auth.loginWithPassword(QStringLiteral("+79161234567"), QStringLiteral("Varmesh123")));
    // The list belongs to the signed-in user's session: the one read before the sign-in ended
    // with the session it was made in.
    ConversationListNotifier& list = container.read(conversationListProvider);
    if (!QTest::qWaitFor([&] { return list.state().status == ConversationListStatus::ready; },
                         20000)) {
        return fail("the list did not load");
    }
    while (list.state().hasMore) {
        const qsizetype before = list.state().conversations.size();
        waitForTask(list.loadMore());
        if (list.state().conversations.size() == before && list.state().hasMore) {
            return fail("a page of the list did not load");
        }
    }
    if (list.state().conversations.size() != kConversations) {
        return fail("not every conversation loaded");
    }
    const qint64 loadMs = loading.elapsed();
    const double loadCpuMs = page_bench::processCpuMs() - loadCpuBefore;
    const qint64 rssBefore = page_bench::residentKb();

    QQuickItem* page = host.load(QUrl(QStringLiteral("qrc:/Varmesh/Messages/MessagesPage.qml")));
    if (!page || !host.show()) {
        return fail("the page did not show");
    }
    QQuickItem* view = findItem(page, QStringLiteral("conversationList"));
    if (!view || !QTest::qWaitFor([&] { return view->isVisible(); }, 10000)) {
        return fail("the list did not show");
    }
    QQuickWindow& window = host.window();
    // A pooled tile stays a child of the content item, so every tile made is seen while alive.
    page_bench::DelegateCount tiles(view, "conversationId");
    QList<qint64> frameCpuMicros;
    const std::optional<QList<qint64>> times = page_bench::frameTimes(
        window,
        [&] {
            if (view->property("atYEnd").toBool()) {
                return false;
            }
            view->setProperty("contentY", view->property("contentY").toReal() + kStep);
            return true;
        },
        [&] { tiles.collect(); }, kScrollTimeoutMs, &frameCpuMicros);
    if (!times) {
        return fail("the list did not reach its end");
    }
    QList<qint64> frameMicros = *times;
    if (frameMicros.isEmpty()) {
        return fail("no frames");
    }
    const qsizetype frames = frameMicros.size();
    std::sort(frameMicros.begin(), frameMicros.end());
    std::sort(frameCpuMicros.begin(), frameCpuMicros.end());
    print("page_list_load_ms", loadMs);
    print("page_list_load_cpu_ms", qint64(loadCpuMs));
    print("page_scroll_frames", frames);
    print("page_scroll_frame_median_us", frameMicros.at(frames / 2));
    print("page_scroll_frame_p99_us", frameMicros.at(frames * 99 / 100));
    print("page_scroll_frame_cpu_median_us", frameCpuMicros.at(frames / 2));
    print("page_scroll_frame_cpu_p99_us", frameCpuMicros.at(frames * 99 / 100));
    QList<qint64> wheelCpuMicros;
    int wheelTurns = 0;
    std::optional<QList<qint64>> wheelTimes = page_bench::frameTimes(
        window,
        [&] {
            if (++wheelTurns > kWheelFrames || view->property("atYBeginning").toBool()) {
                return false;
            }
            page_bench::turnWheel(window, view, -kNotchesPerFrame);
            return true;
        },
        [] {}, kScrollTimeoutMs, &wheelCpuMicros);
    if (!wheelTimes || wheelTimes->size() < kWheelFrames / 2) {
        return fail("the wheel did not move the list");
    }
    const qsizetype wheelFrames = wheelTimes->size();
    std::sort(wheelTimes->begin(), wheelTimes->end());
    std::sort(wheelCpuMicros.begin(), wheelCpuMicros.end());
    print("page_wheel_frames", wheelFrames);
    print("page_wheel_frame_median_us", wheelTimes->at(wheelFrames / 2));
    print("page_wheel_frame_p99_us", wheelTimes->at(wheelFrames * 99 / 100));
    print("page_wheel_frame_cpu_p99_us", wheelCpuMicros.at(wheelFrames * 99 / 100));
    print("page_tiles_created", tiles.created());
    print("page_tiles_alive", tiles.alive());
    print("page_rss_before_kb", rssBefore);
    print("page_rss_after_kb", page_bench::residentKb());
    return 0;
}
