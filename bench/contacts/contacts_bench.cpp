// Prints the contacts page's figures with 10,000 friends, one "name value" line each:
//   contacts_10k_load_ms            signing in and loading the friend list (100 pages of 100)
//   contacts_10k_first_ms           from creating the contacts page over the loaded list to its
//                                   first frame on screen, rows drawn
//   contacts_remark_change_us       median time of one remark change: from the friend list
//                                   holder publishing the changed list to the page's model and
//                                   the row on screen having taken it (the backend round trip
//                                   excluded)
//   contacts_remark_change_max_us   the slowest of those
//   contacts_remark_rows_changed    rows the model announced as changed per remark change
//   contacts_remark_holder_copy_us  median time of what the holder does before it publishes a
//                                   remark: the 10,000 friends copied with one remark changed
//                                   and compared with the list they replace
//   contacts_remark_roundtrip_us    median of the whole change as the profile page runs it,
//                                   the local server's answer included
// The platform is offscreen unless QT_QPA_PLATFORM says otherwise.

#include "app/core/network/api_base_url.h"
#include "app/core/network/fake_package_info.h"
#include "core/config/package_info_provider.h"
#include "core/state/provider_container.h"
#include "features/auth/providers/auth_notifier.h"
#include "features/contacts/presentation/pages/contacts_page_state.h"
#include "features/contacts/providers/contacts_notifier.h"
#include "localserver/accounts/user_record.h"
#include "localserver/accounts/user_store.h"
#include "localserver/contacts/contacts_store.h"
#include "localserver/core/server_context.h"
#include "localserver/testing/test_server.h"
#include "support/page_bench.h"
#include "support/qml_host.h"
#include "support/wait_for_task.h"

#include <QAbstractItemModel>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQuickItem>
#include <QTest>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int kFriends = 10000;
constexpr int kRemarkChanges = 201;
const QString kOwner = QStringLiteral("u1000001");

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

qint64 median(QList<qint64> values)
{
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

void addFriends(localserver::TestServer& server)
{
    auto& users = *server.context().services().find<localserver::UserStore>();
    localserver::ContactsStore store(server.context().database());
    // One transaction: a commit each would wait for the disk 20,000 times.
    server.context().database().begin();
    for (int i = 0; i < kFriends; ++i) {
        localserver::UserRecord user;
        user.id = QStringLiteral("b%1").arg(4000000 + i);
        user.phone = QStringLiteral("+1303555%1").arg(i, 4, 10, QLatin1Char('0'));
        user.passwordHash = QStringLiteral("x");
        user.displayName =
            QStringLiteral("Friend %1 · Друг · 朋友").arg(i, 5, 10, QLatin1Char('0'));
        users.create(user);
        store.addFriendship(kOwner, user.id, QStringLiteral("2024-05-01T08:30:00.000Z"));
    }
    server.context().database().commit();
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
    addFriends(server);

    FakePackageInfo packageInfo{QStringLiteral("1.0.0"), QStringLiteral("1")};
    QmlHost host(QSize(420, 900));
    useApiBaseUrl(server.baseUrl().toString());
    ProviderContainer& container = host.container();
    container.overrideWithValue(packageInfoProvider, static_cast<PackageInfo*>(&packageInfo));

    QElapsedTimer loading;
    loading.start();
    AuthNotifier& auth = container.read(authProvider);
    if (!QTest::qWaitFor([&] { return auth.state().status() != AuthStatus::loading; }, 10000)) {
        return fail("the session did not start");
    }
    waitForTask(
        auth.loginWithPassword(QStringLiteral("+8613800138001"), QStringLiteral("Varmesh123")));
    ContactsNotifier& contacts = container.read(contactsProvider);
    waitForTask(contacts.loadContacts());
    if (contacts.state().contacts().size() != kFriends) {
        return fail("the friend list did not load whole");
    }
    print("contacts_10k_load_ms", loading.elapsed());

    // Listened to before the page: the moment the holder publishes a change.
    QElapsedTimer clock;
    clock.start();
    qint64 publishedAt = -1;
    ProviderSubscription before =
        container.listen(contactsProvider, [&] { publishedAt = clock.nsecsElapsed(); });

    // The first frame after the page was made, and whether it showed rows: checked once it is
    // rendered, before it is swapped and the page's first-frame step starts its reload.
    QElapsedTimer first;
    qint64 firstMs = -1;
    bool rowsShown = false;
    QQuickItem* page = nullptr;
    QObject framing;
    QObject::connect(&host.window(), &QQuickWindow::afterRendering, &framing, [&] {
        // The window may draw its first frame while the page is still being placed.
        QQuickItem* shown = findItem(host.window().contentItem(), QStringLiteral("contactsPage"));
        if (firstMs >= 0 || !shown) {
            return;
        }
        firstMs = first.elapsed();
        QQuickItem* list = findItem(shown, QStringLiteral("contactList"));
        rowsShown =
            list && list->isVisible() && !findItems(shown, QStringLiteral("contactTile")).isEmpty();
    });
    first.start();
    page = host.load(QUrl(QStringLiteral("qrc:/Varmesh/Contacts/ContactsPage.qml")),
                     {{QStringLiteral("embedded"), true}});
    if (!page || !host.show() || !QTest::qWaitFor([&] { return firstMs >= 0; }, 10000)) {
        return fail("the page did not show");
    }
    if (!rowsShown) {
        return fail("the first frame showed no rows");
    }
    print("contacts_10k_first_ms", firstMs);

    // The page reloads the list when it opens; the changes are measured on the loaded one.
    if (!QTest::qWaitFor([&] { return contacts.state().status() == ContactsStatus::loaded; },
                         60000)) {
        return fail("the page's reload did not end");
    }
    auto* state = page->property("pageState").value<ContactsPageState*>();
    QAbstractItemModel* rows = state->contacts();
    int rowsChanged = 0;
    QObject counting;
    QObject::connect(rows, &QAbstractItemModel::dataChanged, &counting,
                     [&](const QModelIndex& from, const QModelIndex& to) {
                         rowsChanged += to.row() - from.row() + 1;
                     });
    // Listened to after the page: the page's model and its rows have taken the change.
    qint64 takenAt = -1;
    ProviderSubscription after =
        container.listen(contactsProvider, [&] { takenAt = clock.nsecsElapsed(); });

    QList<qint64> changes;
    QList<qint64> roundTrips;
    int changedPerRemark = 0;
    for (int i = 0; i < kRemarkChanges; ++i) {
        const QString userId = contacts.state().contacts().at(kFriends / 2).id;
        rowsChanged = 0;
        publishedAt = takenAt = -1;
        QElapsedTimer roundTrip;
        roundTrip.start();
        waitForTask(contacts.updateRemark(userId, QStringLiteral("Remark %1").arg(i)));
        roundTrips.append(roundTrip.nsecsElapsed() / 1000);
        if (publishedAt < 0 || takenAt < 0) {
            return fail("a remark change was not published");
        }
        changes.append((takenAt - publishedAt) / 1000);
        changedPerRemark = std::max(changedPerRemark, rowsChanged);
        host.window().update();
        QTest::qWait(1);
    }
    // What the holder does before it publishes: the friend list copied with one remark
    // changed, and compared with the list it replaces.
    QList<qint64> holderCopies;
    QList<Contact> held = contacts.state().contacts();
    for (int i = 0; i < kRemarkChanges; ++i) {
        QElapsedTimer copying;
        copying.start();
        QList<Contact> next = held;
        const QString userId = held.at(kFriends / 2).id;
        for (Contact& contact : next) {
            if (contact.id == userId) {
                contact.remarkName = QStringLiteral("Copy %1").arg(i);
            }
        }
        if (next == held) {
            return fail("the copy did not change");
        }
        holderCopies.append(copying.nsecsElapsed() / 1000);
        held = std::move(next);
    }
    print("contacts_remark_change_us", median(changes));
    print("contacts_remark_change_max_us", *std::max_element(changes.begin(), changes.end()));
    print("contacts_remark_rows_changed", changedPerRemark);
    print("contacts_remark_holder_copy_us", median(holderCopies));
    print("contacts_remark_roundtrip_us", median(roundTrips));
    return 0;
}
