// Prints the group members page's figures for a work group of 2,000 members, one "name value"
// line each:
//   members_2k_first_ms           from creating the members page over the loaded members to its
//                                 first frame on screen with member cells drawn (target: 500)
//   members_scroll_frames         frames of the scroll from the top to the end of the grid
//   members_scroll_frame_median_ms
//   members_scroll_frame_p99_ms   99th percentile of the time from a scroll step to the swap of
//                                 the frame that shows it (target: 16)
//   members_cells_created         cell delegates made during the scroll
// The platform is offscreen unless QT_QPA_PLATFORM says otherwise.

#include "features/chat/providers/group_members_notifier.h"
#include "features/conversation/models/chat_target.h"
#include "im/fake_im_sdk.h"
#include "support/fake_im_qml_app.h"
#include "support/page_bench.h"
#include "support/wait_for_task.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQuickItem>
#include <QTest>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int kMembers = 2000;
constexpr qreal kStep = 120;
constexpr int kScrollTimeoutMs = 120000;
const QString kGroupId = QStringLiteral("g-bench");
const QString kOwner = QStringLiteral("u1000002");

int fail(const char* why)
{
    std::fprintf(stderr, "%s\n", why);
    return 1;
}

void printMs(const char* name, qint64 micros)
{
    std::printf("%s %.2f\n", name, micros / 1000.0);
    std::fflush(stdout);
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
    FakeImQmlApp app(QSize(480, 900));
    if (!app.isReady()) {
        return fail(qPrintable(app.errorString()));
    }
    im::GroupInfo info;
    info.groupID = kGroupId;
    info.groupType = QStringLiteral("Work");
    info.groupName = QStringLiteral("Bench");
    info.ownerUserID = kOwner;
    QList<im::GroupMember> members;
    for (int i = 0; i < kMembers; ++i) {
        im::GroupMember member;
        member.userID = i == 0 ? kOwner : QStringLiteral("m%1").arg(i);
        member.nickName = QStringLiteral("Участник %1 · 成员").arg(i);
        member.role = i == 0 ? im::member_role::kOwner : im::member_role::kOrdinary;
        members.append(member);
    }
    app.sdk.seedGroup(info, members);
    if (!app.signIn(QStringLiteral("+79161234567"))) {
        return fail("the session or the IM service did not start");
    }
    ProviderContainer& container = app.container();
    GroupMembersNotifier& holder = container.read(groupMembersProvider(kGroupId));
    waitForTask(holder.loadAll());
    if (holder.state().totalCount() != kMembers) {
        return fail("the members did not load whole");
    }
    QmlHost& host = *app.host;
    if (!host.show()) {
        return fail("the window did not show");
    }

    QElapsedTimer first;
    qint64 firstMs = -1;
    QObject framing;
    QObject::connect(&host.window(), &QQuickWindow::afterRendering, &framing, [&] {
        QQuickItem* shown =
            findItem(host.window().contentItem(), QStringLiteral("groupMembersPage"));
        if (firstMs >= 0 || !shown || findItems(shown, QStringLiteral("memberCell")).isEmpty()) {
            return;
        }
        firstMs = first.elapsed();
    });
    const ChatTarget target{ChatKind::workGroup, kGroupId, QStringLiteral("Bench")};
    first.start();
    QQuickItem* page = host.load(QUrl(QStringLiteral("qrc:/Varmesh/ChatInfo/GroupMembersPage.qml")),
                                 {{QStringLiteral("target"), QVariant::fromValue(target)},
                                  {QStringLiteral("embedded"), true}});
    if (!page || !QTest::qWaitFor([&] { return firstMs >= 0; }, 20000)) {
        return fail("the page did not show");
    }
    QQuickItem* grid = findItem(page, QStringLiteral("memberGrid"));
    if (!grid || grid->property("count").toInt() != kMembers + 2) {
        return fail("the grid does not hold every member");
    }
    // The page's own reload at its first frame.
    QTest::qWait(300);

    page_bench::DelegateCount cells(grid, "cellKind");
    const std::optional<QList<qint64>> times = page_bench::frameTimes(
        host.window(),
        [&] {
            const qreal end = grid->property("contentHeight").toReal() -
                              grid->property("height").toReal() +
                              grid->property("originY").toReal();
            const qreal y = grid->property("contentY").toReal();
            if (y >= end - 0.5) {
                return false;
            }
            grid->setProperty("contentY", std::min(end, y + kStep));
            return true;
        },
        [&] { cells.collect(); }, kScrollTimeoutMs);
    if (!times || times->isEmpty()) {
        return fail("the grid did not reach its end");
    }
    std::printf("members_2k_first_ms %lld\n", static_cast<long long>(firstMs));
    std::printf("members_scroll_frames %lld\n", static_cast<long long>(times->size()));
    printMs("members_scroll_frame_median_ms", percentile(*times, 50));
    printMs("members_scroll_frame_p99_ms", percentile(*times, 99));
    std::printf("members_cells_created %d\n", cells.created());
    return 0;
}
