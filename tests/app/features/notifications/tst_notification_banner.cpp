// The message banners as the root view shows them, loaded offscreen: they slide in, leave after
// 4 s each on its own, leave at the end of a vertical drag, and open the chat when tapped. The
// screenshot slot writes a picture of a banner in each language when VARMESH_SHOT_DIR is set.

#include "core/state/provider_container.h"
#include "features/conversation/models/chat_target.h"
#include "features/notifications/notification_banner_presenter.h"
#include "support/qml_host.h"

#include <QDir>
#include <QTest>

namespace {

// Drives the message banners through their presenter and checks the items that then appear in a
// real QML scene. Before each slot a new host loads the overlay below, shows its window and hands
// out the presenter from its own container, so no rows or timers carry over from one slot to the
// next. A banner exists twice, as a row of the presenter and as an item in the scene, and the
// slots wait on whichever side they test. Two slots ignore the banners and load a whole page into
// the same host instead.
const QByteArray kOverlay = "import QtQuick\n"
                            "import Varmesh.Notifications\n"
                            "Item { NotificationBannerOverlay {} }";

// Searches the scene anew on every call, so a QTRY macro that repeats the call sees banners arrive
// and leave.
QList<QQuickItem*> banners(QQuickItem* root)
{
    return findItems(root, QStringLiteral("notificationBanner"));
}

} // namespace

class TestNotificationBanner : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void slidesInAndSpansTheWindow();
    void eachBannerLeavesFourSecondsAfterItCame();
    void tapOpensTheChat();
    void verticalDragDismisses_data();
    void verticalDragDismisses();
    void chatPageNamesTheConversation();
    void bannersShowTheIconTheyAreGiven();
    void theFriendRequestsRouteHasABackArrow();
    void screenshots();

private:
    std::unique_ptr<QmlHost> host;
    QQuickItem* root = nullptr;
    NotificationBannerPresenter* presenter = nullptr;
};

// The presenter must come from the host's own container, since that is the one the loaded QML
// talks to. Nothing here attaches an overlay by hand, so a non-null overlay() shows that loading
// the QML did it.
void TestNotificationBanner::init()
{
    host = std::make_unique<QmlHost>(QSize(800, 500));
    root = host->loadQml(kOverlay);
    QVERIFY(root);
    QVERIFY(host->show());
    presenter = &host->container().read(notificationBannerPresenterProvider);
    QVERIFY(presenter->overlay());
}

// Both raw pointers were obtained through the host, so they are cleared before it is destroyed.
void TestNotificationBanner::cleanup()
{
    root = nullptr;
    presenter = nullptr;
    host.reset();
}

void TestNotificationBanner::slidesInAndSpansTheWindow()
{
    presenter->show(QStringLiteral("Carol"), QStringLiteral("hello"), [] {});
    QTRY_COMPARE(banners(root).size(), 1);
    QQuickItem* banner = banners(root).first();
    QCOMPARE(banner->x(), 8.0);
    // With x at 8, a width of 784 ends at 792 and leaves the same margin of 8 on the right of the
    // 800 wide window.
    QCOMPARE(banner->width(), 800.0 - 16);
    // It starts above its place and comes down within the slide time (allowing a loaded machine).
    QVERIFY(banner->property("slideOffset").toDouble() < 0);
    QTRY_COMPARE_WITH_TIMEOUT(banner->property("slideOffset").toDouble(), 0.0, 5000);
    QCOMPARE(findItem(banner, "notificationBannerSender")->property("text").toString(), "Carol");
    QCOMPARE(findItem(banner, "notificationBannerPreview")->property("text").toString(), "hello");
}

void TestNotificationBanner::eachBannerLeavesFourSecondsAfterItCame()
{
    presenter->show(QStringLiteral("first"), QStringLiteral("1"), [] {});
    // The pause sets the two deadlines about 1.5 s apart: the first banner goes at about 4 s, the
    // second at about 5.5 s. Without it both could leave together and the wait for a row count of
    // 1 below could miss that moment.
    QTest::qWait(1500);
    presenter->show(QStringLiteral("second"), QStringLiteral("2"), [] {});
    QTRY_COMPARE(banners(root).size(), 2);
    // The newer one lies above the older one.
    const auto shown = banners(root);
    QVERIFY(shown.first() != shown.last());
    QQuickItem* newest = nullptr;
    // The newer banner is picked by its sender name, so the test does not depend on the order in
    // which the search returns the items.
    for (QQuickItem* item : shown) {
        if (item->property("senderName").toString() == QLatin1String("second")) {
            newest = item;
        }
    }
    QVERIFY(newest);
    // Among siblings of equal z, Qt Quick paints later children over earlier ones, so a higher
    // index in childItems() means lying on top.
    const QList<QQuickItem*> stack = newest->parentItem()->childItems();
    QVERIFY(stack.indexOf(newest) >
            stack.indexOf(shown.first() == newest ? shown.last() : shown.first()));

    QTRY_COMPARE_WITH_TIMEOUT(presenter->rowCount(), 1, 10000);
    QCOMPARE(presenter->data(presenter->index(0), NotificationBannerPresenter::SenderNameRole)
                 .toString(),
             QStringLiteral("second"));
    QTRY_COMPARE_WITH_TIMEOUT(presenter->rowCount(), 0, 10000);
    // The item is waited for separately, because it may stay in the scene for a while after its
    // row has gone.
    QTRY_COMPARE(banners(root).size(), 0);
}

void TestNotificationBanner::tapOpensTheChat()
{
    int taps = 0;
    presenter->show(QStringLiteral("Carol"), QStringLiteral("hello"), [&taps] { ++taps; });
    QTRY_COMPARE(banners(root).size(), 1);
    QQuickItem* banner = banners(root).first();
    // The click is aimed at the card's place at that moment, so the slide has to be over first.
    QTRY_COMPARE_WITH_TIMEOUT(banner->property("slideOffset").toDouble(), 0.0, 5000);
    clickItem(findItem(banner, "notificationBannerCard"));
    QTRY_COMPARE(taps, 1);
    // Checked without waiting: once the tap callback has run, the row must already be gone.
    QCOMPARE(presenter->rowCount(), 0);
}

void TestNotificationBanner::verticalDragDismisses_data()
{
    QTest::addColumn<int>("dy");
    // Window y grows downwards, so a negative distance is a drag towards the top edge.
    QTest::newRow("up") << -60;
    QTest::newRow("down") << 60;
}

void TestNotificationBanner::verticalDragDismisses()
{
    QFETCH(int, dy);
    int taps = 0;
    presenter->show(QStringLiteral("Carol"), QStringLiteral("hello"), [&taps] { ++taps; });
    QTRY_COMPARE(banners(root).size(), 1);
    QQuickItem* banner = banners(root).first();
    QTRY_COMPARE_WITH_TIMEOUT(banner->property("slideOffset").toDouble(), 0.0, 5000);

    QQuickWindow* window = &host->window();
    const QPoint start = QPoint(400, 40);
    QTest::mousePress(window, Qt::LeftButton, {}, start);
    // Ten small moves make a drag instead of one jump. Multiplying before dividing keeps the steps
    // exact: for -60 the offsets are -6, -12 and so on to -60, which takes the pointer from y 40
    // to y -20, beyond the window's edge.
    for (int step = 1; step <= 10; ++step) {
        QTest::mouseMove(window, start + QPoint(0, dy * step / 10), 16);
    }
    QTest::mouseRelease(window, Qt::LeftButton, {}, start + QPoint(0, dy), 16);
    QTRY_COMPARE(presenter->rowCount(), 0);
    // The same press and release must not also count as a tap.
    QCOMPARE(taps, 0);
}

void TestNotificationBanner::chatPageNamesTheConversation()
{
    // The title is left empty on purpose: the page then has to fall back to the conversation's id.
    const ChatTarget untitled{ChatKind::workGroup, QStringLiteral("grp_1"), QString()};
    QQuickItem* page = host->load(QUrl(QStringLiteral("qrc:/Varmesh/Chat/ChatPage.qml")),
                                  {{QStringLiteral("target"), QVariant::fromValue(untitled)}});
    QVERIFY(page);
    QCOMPARE(findItem(page, "chatTitle")->property("text").toString(), QStringLiteral("grp_1"));
    QVERIFY(findItem(page, "backButton")->isVisible());
}

void TestNotificationBanner::bannersShowTheIconTheyAreGiven()
{
    const QUrl personAdd(QStringLiteral("qrc:/assets/icons/common/person_add_outline.svg"));
    // No icon is passed here, so this banner must show the presenter's default, kMessageIcon.
    presenter->show(QStringLiteral("Carol"), QStringLiteral("hello"), [] {});
    presenter->show(
        QStringLiteral("Wang"), QStringLiteral("hi"), [] {}, personAdd);
    QTRY_COMPARE(banners(root).size(), 2);
    QStringList shownIcons;
    for (QQuickItem* banner : banners(root)) {
        QQuickItem* icon = nullptr;
        // The icon is recognised by having both a status and a source property, as a QML Image
        // does. Another such direct child of the card would be taken instead if it came later,
        // because the loop keeps the last match.
        for (QQuickItem* child : findItem(banner, "notificationBannerCard")->childItems()) {
            if (child->property("status").isValid() && child->property("source").isValid()) {
                icon = child;
            }
        }
        QVERIFY(icon);
        // Status 1 is Image.Ready, so the picture was really loaded and not merely named.
        QTRY_COMPARE(icon->property("status").toInt(), 1);
        shownIcons.append(icon->property("source").toUrl().toString());
    }
    // Sorting removes the dependence on banner order. The expected list is not sorted, so it has
    // to be written in sorted order by hand.
    shownIcons.sort();
    QCOMPARE(shownIcons, QStringList({NotificationBannerPresenter::kMessageIcon.toString(),
                                      personAdd.toString()}));
}

void TestNotificationBanner::theFriendRequestsRouteHasABackArrow()
{
    QQuickItem* page =
        host->load(QUrl(QStringLiteral("qrc:/Varmesh/Contacts/FriendRequestsPage.qml")), {});
    QVERIFY(page);
    QCOMPARE(findItem(page, "appBarTitle")->property("text").toString(),
             QStringLiteral("Friend Requests"));
    QVERIFY(findItem(page, "backButton")->isVisible());
}

void TestNotificationBanner::screenshots()
{
    const QString dir = qEnvironmentVariable("VARMESH_SHOT_DIR");
    if (dir.isEmpty()) {
        QSKIP("VARMESH_SHOT_DIR not set");
    }
    // The code only goes into the file name, as in banner_zh.png; it does not switch the program's
    // language.
    const struct {
        const char* code;
        QString sender;
        QString text;
    } shots[] = {
        {"zh", QStringLiteral("王小明"), QStringLiteral("今天下午三点开会，别忘了带上报告")},
        {"ru", QStringLiteral("Анна Смирнова"),
         QStringLiteral("Привет! Встреча переносится на завтра")},
        {"en", QStringLiteral("Emily Carter"), QStringLiteral("See you at the meeting tomorrow")},
    };
    for (const auto& shot : shots) {
        presenter->show(shot.sender, shot.text, [] {});
        QTRY_COMPARE(banners(root).size(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(banners(root).first()->property("slideOffset").toDouble(), 0.0,
                                  5000);
        QTest::qWait(100);
        // save() returns false when the file cannot be written, for instance when the directory
        // does not exist, and that fails the slot.
        QVERIFY(host->window().grabWindow().save(
            QDir(dir).filePath(QStringLiteral("banner_%1.png").arg(shot.code))));
        // Dismissing the banner now, and waiting until its item is gone, lets the next round find
        // exactly one banner without sitting out the timer.
        presenter->dismiss(
            presenter->data(presenter->index(0), NotificationBannerPresenter::BannerIdRole)
                .toInt());
        QTRY_COMPARE(banners(root).size(), 0);
    }
}

QTEST_MAIN(TestNotificationBanner)
#include "tst_notification_banner.moc"
