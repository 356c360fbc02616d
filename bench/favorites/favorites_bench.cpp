// Prints the favourites page's figures with 10,000 favourites on the local server, one
// "name value" line each:
//   favorites_first_page_ms               from creating the page (its holder loads the first
//                                         page from the server) to the frame that shows the rows,
//                                         with the profile page shown before it, as in the program
//                                         (the page opens from the profile page's "My Favorites");
//                                         with --cold the favourites page is the process's first
//                                         page, and also pays for loading the shared controls
//   favorites_filter_ms                   from one keystroke in the search field to the frame
//                                         that shows the filtered rows; the search waits 500 ms
//                                         after the last key, so this includes that wait
//   favorites_filter_after_wait_ms        the same from the moment the search is sent
//   favorites_filter_rows                 favourites the search matched (of 10,000: every tenth
//                                         is about the "zoo", the one word with a "z")
// The platform is offscreen unless QT_QPA_PLATFORM says otherwise. Frames are rendered on this
// thread as soon as they are asked for.

#include "app/core/network/api_base_url.h"
#include "app/core/network/fake_package_info.h"
#include "core/config/package_info_provider.h"
#include "core/state/provider_container.h"
#include "features/auth/providers/auth_notifier.h"
#include "features/favorites/presentation/pages/favorites_page_state.h"
#include "features/favorites/providers/favorites_notifier.h"
#include "localserver/core/database.h"
#include "localserver/core/iso_time.h"
#include "localserver/core/server_context.h"
#include "localserver/favorites/favorite_store.h"
#include "localserver/testing/test_server.h"
#include "support/page_bench.h"
#include "support/qml_host.h"
#include "support/wait_for_task.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QQuickItem>
#include <QTest>

#include <cstdio>

namespace {

constexpr int kFavorites = 10000;
const QString kUser = QStringLiteral("u1000002");

void print(const char* name, qint64 value)
{
    std::printf("%s %lld\n", name, static_cast<long long>(value));
    std::fflush(stdout);
}

int fail(const char* why)
{
    std::fprintf(stderr, "%s\n", why);
    return 1;
}

// Texts, notes, images and files in turn, every tenth one about the "zoo".
void seed(localserver::TestServer& server)
{
    localserver::Database& database = server.context().database();
    localserver::FavoriteStore store(database);
    const QStringList kinds{"text", "note", "image", "file"};
    localserver::Transaction transaction(database);
    for (int i = 0; i < kFavorites; ++i) {
        localserver::FavoriteRecord favorite;
        favorite.id = QStringLiteral("fav_bench_%1").arg(i);
        favorite.ownerId = kUser;
        favorite.messageType = kinds[i % 4];
        const QString topic = i % 10 == 0 ? QStringLiteral("zoo") : QStringLiteral("market");
        if (favorite.messageType == u"text" || favorite.messageType == u"note") {
            favorite.content =
                QStringLiteral("Favourite %1 about the %2 · Избранное · 收藏").arg(i).arg(topic);
        } else {
            favorite.file = QJsonObject{
                {"file_id", QStringLiteral("f_%1").arg(i)},
                {"file_name", QStringLiteral("%1-%2.%3")
                                  .arg(topic)
                                  .arg(i)
                                  .arg(favorite.messageType == u"image" ? "png" : "pdf")},
                {"content_type",
                 favorite.messageType == u"image" ? "image/png" : "application/pdf"},
                {"size_bytes", 1000 + i},
                {"checksum", QString(64, u'a')},
                {"conversation_id", "c2c_u1000001"}};
        }
        favorite.sender = QJsonObject{{"id", "u1000001"}, {"nickname", "王小明"}};
        favorite.source = QJsonObject{{"conversation_id", "c2c_u1000001"}, {"title", "王小明"}};
        favorite.createdAt = localserver::toIsoTime(1'700'000'000'000LL + i * 60'000LL);
        store.insert(favorite);
    }
    transaction.commit();
}

// Waits for the next frame the window swaps; false after 30 s.
bool nextFrame(QQuickWindow& window)
{
    QEventLoop loop;
    QObject context;
    QObject::connect(&window, &QQuickWindow::frameSwapped, &context, [&loop] { loop.exit(0); });
    QTimer::singleShot(30000, &context, [&loop] { loop.exit(1); });
    window.requestUpdate();
    return loop.exec() == 0;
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
    seed(server);

    FakePackageInfo packageInfo{QStringLiteral("1.0.0"), QStringLiteral("1")};
    QmlHost host(QSize(800, 900));
    useApiBaseUrl(server.baseUrl().toString());
    ProviderContainer& container = host.container();
    container.overrideWithValue(packageInfoProvider, static_cast<PackageInfo*>(&packageInfo));
    AuthNotifier& auth = container.read(authProvider);
    if (!QTest::qWaitFor([&] { return auth.state().status() != AuthStatus::loading; }, 10000)) {
        return fail("the session did not start");
    }
    waitForTask(
        auth.loginWithPassword(QStringLiteral("+79161234567"), QStringLiteral("Varmesh123")));
    if (auth.state().status() != AuthStatus::authenticated) {
        return fail("the sign-in failed");
    }
    if (!host.show()) {
        return fail("the window did not show");
    }

    const bool cold = application.arguments().contains(QStringLiteral("--cold"));
    if (!cold) {
        QQuickItem* profile =
            host.load(QUrl(QStringLiteral("qrc:/Varmesh/Profile/ProfilePage.qml")));
        if (!profile || !nextFrame(host.window())) {
            return fail("the profile page did not show");
        }
        profile->setVisible(false);
    }
    QElapsedTimer clock;
    clock.start();
    QQuickItem* page = host.load(QUrl(QStringLiteral("qrc:/Varmesh/Favorites/FavoritesPage.qml")),
                                 {{QStringLiteral("embedded"), true}});
    if (!page) {
        return fail("the page did not load");
    }
    auto* state = qobject_cast<FavoritesPageState*>(page->property("pageState").value<QObject*>());
    QQuickItem* list = findItem(page, QStringLiteral("favoritesList"));
    if (!state || !list) {
        return fail("the page has no list");
    }
    const auto rowsShown = [&] {
        return list->isVisible() && state->rows().rowCount() > 0 &&
               !findItems(page, QStringLiteral("favoriteRow")).isEmpty();
    };
    while (!rowsShown()) {
        if (clock.elapsed() > 30000 || !nextFrame(host.window())) {
            return fail("the first page did not show");
        }
    }
    if (!nextFrame(host.window())) {
        return fail("no frame");
    }
    print(cold ? "favorites_first_page_cold_ms" : "favorites_first_page_ms", clock.elapsed());
    if (container.read(favoritesProvider).state().total() != kFavorites) {
        return fail("the list does not count every favourite");
    }

    QQuickItem* field = findItem(page, QStringLiteral("searchField"));
    field->forceActiveFocus();
    FavoritesNotifier& favorites = container.read(favoritesProvider);
    qint64 sentAt = -1;
    const ProviderSubscription sent = container.listen(favoritesProvider, [&] {
        if (sentAt < 0 && favorites.state().query() == QLatin1String("z")) {
            sentAt = clock.elapsed();
        }
    });
    clock.restart();
    QTest::keyClick(&host.window(), Qt::Key_Z);
    const auto filtered = [&] {
        return favorites.state().query() == QLatin1String("z") &&
               favorites.state().status() == FavoritesStatus::ready && rowsShown();
    };
    while (!filtered()) {
        if (clock.elapsed() > 30000 || !nextFrame(host.window())) {
            return fail("the search did not show");
        }
    }
    if (!nextFrame(host.window())) {
        return fail("no frame");
    }
    const qint64 filterMs = clock.elapsed();
    print("favorites_filter_ms", filterMs);
    print("favorites_filter_after_wait_ms", sentAt >= 0 ? filterMs - sentAt : -1);
    print("favorites_filter_rows", favorites.state().total());
    return 0;
}
