/*
 * Exercises the provider container: a test makes a container and a few providers, changes or
 * invalidates a source holder, then checks what was built, told and disposed. Direct sets reach
 * listeners at once, while rebuilds of watchers and auto-disposal wait for the event loop or for a
 * read, which is why many checks use the QTRY_ macros and others compare before any turn. The
 * loaders and the writer at the top supply asynchronous work that a test can fail, delay or
 * outlive. Their coroutines can resume after the holder is destroyed, so they look at a QPointer
 * before they touch members again.
 */
#include "core/state/async_notifier.h"
#include "core/state/provider_container.h"
#include "test_holders.h"

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTimer>
#include <QPointer>
#include <QtTest>

#include <stdexcept>

using namespace std::chrono_literals;

// QtTest keeps table cells as QVariant, so the type must be known to the meta-type system for the
// `retries` column of asyncRetriesFailedComputation.
Q_DECLARE_METATYPE(AsyncRetries)

// Lets a test decide when an asynchronous build goes on.
class Gate final : public QObject {
    Q_OBJECT

public:
    // The signal is not remembered: it resumes only those already waiting. A wait that starts
    // after open() needs another open().
    void open() { Q_EMIT opened(); }

Q_SIGNALS:
    void opened();
};

// Fails its first `failures` attempts, each after a short real wait.
class FlakyLoader final : public AsyncNotifier<int> {
public:
    // `retries` goes to the base class. With the default the container's policy decides; with
    // AsyncRetries::none the first failure is final.
    explicit FlakyLoader(int failures, AsyncRetries retries = AsyncRetries::containerPolicy)
        : AsyncNotifier<int>(retries)
        , m_failures(failures)
    {}

    // Belongs to the holder, not to a build, so it goes on counting over retries and rebuilds of
    // the same object.
    int attempts = 0;
    // Trails `attempts` by one while the latest build is still the current one: three attempts
    // leave two ended builds.
    int disposedBuilds = 0;

protected:
    QCoro::Task<int> build(Ref& ref) override
    {
        // The coroutine is not stopped by the holder's destruction, so `this` may be gone after
        // the wait. The QPointer must be made before the first co_await.
        QPointer self(this);
        ref.onDispose([this] { ++disposedBuilds; });
        ++attempts;
        co_await QCoro::sleepFor(1ms);
        if (!self) {
            co_return 0;
        }
        // Reads the member after the wait, not a copy from before it. With failures = 2, attempts
        // 1 and 2 throw and attempt 3 gives 42.
        if (attempts <= m_failures) {
            throw std::runtime_error("offline");
        }
        co_return 42;
    }

private:
    int m_failures;
};

// What the gated builds did after their gate opened.
struct GateLog {
    // Kept outside the loader so that a build can still report once its loader is destroyed. The
    // log must therefore outlive every suspended build.
    int resumed = 0;
    bool resumedAfterDisposal = false;
};

// Attempt n waits for gate n and then gives n.
class GatedLoader final : public AsyncNotifier<int> {
public:
    // Takes pointers only: the gates and the log stay with the test. The list needs one gate for
    // each build the test causes, as at() does not accept an index past the end.
    GatedLoader(QList<Gate*> gates, GateLog* log)
        : m_gates(std::move(gates))
        , m_log(log)
    {}

    int attempts = 0;

protected:
    QCoro::Task<int> build(Ref&) override
    {
        QPointer self(this);
        // Copied into the coroutine before the wait, because m_log cannot be read once the holder
        // is gone.
        GateLog* log = m_log;
        // A local copy, since a rebuild raises the member while this build waits. Without it,
        // attempt 1 resuming after attempt 2 had begun would return 2, and a stale result would
        // look like the right one.
        const int attempt = ++attempts;
        co_await qCoro(m_gates.at(attempt - 1), &Gate::opened);
        // Counted before the check of `self`, so a build that comes back to a destroyed holder is
        // counted too.
        ++log->resumed;
        if (!self) {
            log->resumedAfterDisposal = true;
            co_return 0;
        }
        co_return attempt;
    }

private:
    QList<Gate*> m_gates;
    GateLog* m_log;
};

// A holder of the signed-in user's data that saves it later: after a debounce, and at the end
// of an awaited step.
class SessionWriter final : public FnNotifier<int> {
public:
    explicit SessionWriter(QStringList* store)
        : FnNotifier<int>([](Ref&) { return 0; })
        , m_store(store)
    {
        // Single shot with a restart on each start(): several saveSoon() calls within the interval
        // give one append.
        m_debounce.setSingleShot(true);
        m_debounce.setInterval(1);
        // The timer is a member and `this` is the context object, so a pending save ends with the
        // holder and m_store is not used after that.
        QObject::connect(&m_debounce, &QTimer::timeout, this,
                         [this] { m_store->append(QStringLiteral("debounced")); });
    }

    void saveSoon() { m_debounce.start(); }

    // Runs at once as far as the co_await and then waits for the gate. Unlike the timer, this wait
    // goes on after the holder is destroyed, so the code after it has to stop by itself.
    QCoro::Task<void> saveAfter(Gate* gate)
    {
        QPointer self(this);
        // The list is not owned. It must outlive the holder and any call that is still waiting.
        QStringList* store = m_store;
        co_await qCoro(gate, &Gate::opened);
        if (!self) {
            co_return;
        }
        store->append(QStringLiteral("awaited"));
    }

private:
    QStringList* m_store;
    QTimer m_debounce;
};

// QtTest runs the private slots as tests, in the order declared. A slot whose name ends in _data
// fills the table for the test of the same name, which then runs once per row.
class TstStateContainer : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void createsOnFirstUseOnly();
    void rebuildsWatcherOncePerTurn();
    void rebuildsDiamondInDependencyOrder();
    void readOfStaleHolderRebuildsItFirst();
    void replacesPlainHolderAfterItsWatchers();
    void listenReportsPreviousAndNext();
    void listenOfHolderEndsWithItsBuild();
    void aListenerReadsARebuiltHolderAsItIsTold();
    void disposesWhenLastWatcherLeaves();
    void keepsHolderWhileLinkOpen();
    void keepsHolderForSetTime();
    void familyKeyedByArgument();
    void overridesReplaceFactory();
    void invalidateDisposesOrRebuilds();
    void invalidateSelfRebuildsAtOnce();
    void failedBuildLeavesNothing();
    void failedRebuildDisposesHolder();
    void detectsCycles_data();
    void detectsCycles();
    void cycleFormedByRebuildIsReported();
    void destroyDisposesDependentsFirst();
    void standardRetryDelays_data();
    void standardRetryDelays();
    void asyncRetriesFailedComputation_data();
    void asyncRetriesFailedComputation();
    void asyncRebuildCancelsRetry();
    void asyncDropsResultOfEarlierBuild();
    void asyncHolderDisposedMidAwait();
    void sessionEndDisposesTheScopeAndItsDependents();
    void sessionEndStopsTheEndedSessionsWork();
    void subscriptionFollowsItsHandleIntoTheNextSession();
    void sessionEndWithinABuildIsRefused();
};

void TstStateContainer::createsOnFirstUseOnly()
{
    ProviderContainer container;
    int made = 0;
    // The factory counts its runs, so `made` shows whether exists, read, watch or listen made a
    // second object.
    Provider<Service> service("service", [&](Ref&) {
        ++made;
        return std::make_unique<Service>(7);
    });
    // Two levels: the outer function makes the notifier, the inner one is its build. The watch
    // sits in the inner one, so a change calls for another build, not another notifier.
    Provider<FnNotifier<int>> reader("reader", [&](Ref&) {
        return std::make_unique<FnNotifier<int>>(
            [&](Ref& ref) { return ref.watch(service).value; });
    });

    // Asking whether a holder exists must not make it, so `made` is still 0 on the next line.
    QVERIFY(!container.exists(service));
    QCOMPARE(made, 0);
    Service& first = container.read(service);
    QVERIFY(container.exists(service));
    QCOMPARE(&container.read(service), &first);
    QCOMPARE(container.read(reader).state(), 7);
    ProviderSubscription subscription = container.listen(service, [] {});
    // Two reads, the watch inside `reader` and the listen all met the same object.
    QCOMPARE(made, 1);
}

void TstStateContainer::rebuildsWatcherOncePerTurn()
{
    ProviderContainer container;
    const Provider<Counter> a = counterProvider("a");
    const Provider<Counter> b = counterProvider("b");
    int builds = 0;
    Provider<FnNotifier<int>> sum("sum", [&](Ref&) {
        return std::make_unique<FnNotifier<int>>([&](Ref& ref) {
            ++builds;
            return ref.watch(a).state() + ref.watch(b).state();
        });
    });
    QList<int> seen;
    ProviderSubscription subscription =
        container.listen(sum, [&](const int&, const int& next) { seen.append(next); });
    // listen builds the holder at once but does not report the first value: `seen` later starts
    // with 11, not 0.
    QCOMPARE(builds, 1);

    container.read(a).set(1);
    container.read(b).set(10);
    // Both sets happen in one turn and only mark `sum` as stale. The rebuild waits for the event
    // loop and then adds 1 + 10 once; a rebuild per set would also have reported 1.
    QCOMPARE(builds, 1);
    QTRY_COMPARE(seen, QList<int>{11});
    // Gives a surplus rebuild the chance to run before the count is compared.
    QCoreApplication::processEvents();
    QCOMPARE(builds, 2);

    container.read(a).set(2);
    QTRY_COMPARE(seen, (QList<int>{11, 12}));
    QCOMPARE(builds, 3);
}

void TstStateContainer::rebuildsDiamondInDependencyOrder()
{
    // top <- left <- leftTwice <- bottom, and top <- right <- bottom: bottom must see both sides
    // after one change of top, once.
    ProviderContainer container;
    const Provider<Counter> top = counterProvider("top");
    // `compute` is copied into the factory and again into the notifier, because both are called
    // after this helper has returned.
    auto derived = [](const QString& key, std::function<int(Ref&)> compute) {
        return Provider<FnNotifier<int>>(
            key, [compute](Ref&) { return std::make_unique<FnNotifier<int>>(compute); });
    };
    const auto left = derived("left", [&](Ref& ref) { return ref.watch(top).state() + 1; });
    const auto leftTwice =
        derived("leftTwice", [&](Ref& ref) { return ref.watch(left).state() * 2; });
    const auto right = derived("right", [&](Ref& ref) { return ref.watch(top).state() * 100; });
    QList<int> bottomBuilds;
    const auto bottom = derived("bottom", [&](Ref& ref) {
        // The short path is watched before the long one. First build: 0 * 100 + (0 + 1) * 2 = 2.
        // After top becomes 1: 1 * 100 + (1 + 1) * 2 = 104. A bottom built with only one side
        // renewed would append 102 or 4.
        const int value = ref.watch(right).state() + ref.watch(leftTwice).state();
        bottomBuilds.append(value);
        return value;
    });
    ProviderSubscription subscription = container.listen(bottom, [] {});
    QCOMPARE(bottomBuilds, QList<int>{2});

    container.read(top).set(1);
    QTRY_COMPARE(bottomBuilds, (QList<int>{2, 104}));
    // One more turn, in which a second rebuild of bottom would show up as a third entry.
    QCoreApplication::processEvents();
    QCOMPARE(bottomBuilds.size(), 2);
}

void TstStateContainer::readOfStaleHolderRebuildsItFirst()
{
    ProviderContainer container;
    const Provider<Counter> source = counterProvider("source");
    Provider<FnNotifier<int>> doubled("doubled", [&](Ref&) {
        return std::make_unique<FnNotifier<int>>(
            [&](Ref& ref) { return ref.watch(source).state() * 2; });
    });
    QCOMPARE(container.read(doubled).state(), 0);
    // Gives the holder a listener, so it is in use when its source changes.
    ProviderSubscription keep = container.listen(doubled, [] {});

    container.read(source).set(21);
    // A plain QCOMPARE on purpose: no event loop turn lies between set and read, so the read
    // itself has to rebuild the stale holder and give 21 * 2.
    QCOMPARE(container.read(doubled).state(), 42);
}

void TstStateContainer::replacesPlainHolderAfterItsWatchers()
{
    ProviderContainer container;
    const Provider<Counter> setting = counterProvider("setting");
    int made = 0;
    // The factory does the watching here. A Service has no state to renew, so a change of
    // `setting` calls for a new object.
    Provider<Service> service("service", [&](Ref& ref) {
        ++made;
        return std::make_unique<Service>(ref.watch(setting).state());
    });
    Service* seenByUser = nullptr;
    Provider<FnNotifier<int>> user("user", [&](Ref&) {
        return std::make_unique<FnNotifier<int>>([&](Ref& ref) {
            seenByUser = &ref.watch(service);
            return seenByUser->value;
        });
    });
    ProviderSubscription subscription = container.listen(user, [] {});
    // Becomes null when the object is destroyed, which is how the test sees the moment the old
    // service goes.
    QPointer<Service> old = seenByUser;

    container.read(setting).set(5);
    container.read(setting).set(6);
    // Neither change makes a new service by itself; the next read does so once, with the latest
    // setting.
    QCOMPARE(made, 1);
    // Reading the service makes it again; its watcher still holds the old object until it is
    // rebuilt, so the old one must stay alive until then.
    QCOMPARE(container.read(service).value, 6);
    QVERIFY(old);
    // `user` has not been rebuilt yet, so it still points at the old object.
    QCOMPARE(seenByUser, old.data());
    // Turns the event loop until `user` has been rebuilt on the new service and the old one is
    // released.
    QTRY_VERIFY(!old);
    // Two changes of the setting cost one new object, and the rebuild of `user` used the one that
    // the read had made.
    QCOMPARE(made, 2);
    QCOMPARE(seenByUser, &container.read(service));
    QCOMPARE(container.read(user).state(), 6);
}

void TstStateContainer::listenReportsPreviousAndNext()
{
    ProviderContainer container;
    const Provider<Counter> counter = counterProvider("counter");
    QList<std::pair<int, int>> changes;
    int plainCalls = 0;
    ProviderSubscription typed =
        container.listen(counter, [&](const int& previous, const int& next) {
            changes.append({previous, next});
        });
    // The last argument calls the listener once straight away, without a change, so plainCalls is
    // 1 before the first set.
    ProviderSubscription plain = container.listen(
        counter, [&] { ++plainCalls; }, true);
    QCOMPARE(plainCalls, 1);

    container.read(counter).set(1);
    // Setting an equal value tells nobody. From 0, the sets 1, 1, 3 give two changes, and
    // plainCalls becomes 1 + 2 = 3.
    container.read(counter).set(1);
    container.read(counter).set(3);
    // Compared without a turn of the event loop: listeners of a notifier are told within set
    // itself.
    QCOMPARE(changes, (QList<std::pair<int, int>>{{0, 1}, {1, 3}}));
    QCOMPARE(plainCalls, 3);

    QVERIFY(typed.isActive());
    // Ends this subscription alone. The set of 4 below adds nothing to `changes` but still raises
    // plainCalls to 4.
    typed.reset();
    QVERIFY(!typed.isActive());
    container.read(counter).set(4);
    QCOMPARE(changes.size(), 2);
    QCOMPARE(plainCalls, 4);
}

// A derived holder rebuilt because what it watches changed tells its listeners once the build is
// over: a listener that reads it then (as the shell's badge does) gets the new value instead of
// breaking the holder with a cycle.
void TstStateContainer::aListenerReadsARebuiltHolderAsItIsTold()
{
    ProviderContainer container;
    const Provider<Counter> source = counterProvider("source");
    Provider<FnNotifier<int>> doubled("doubled", [&source](Ref&) {
        return std::make_unique<FnNotifier<int>>(
            [&source](Ref& ref) { return ref.watch(source).state() * 2; });
    });
    QList<int> seen;
    // Takes the value from the container and not from an argument, because this read from inside
    // the callback is what has to work.
    ProviderSubscription subscription =
        container.listen(doubled, [&] { seen.append(container.read(doubled).state()); });

    container.read(source).set(1);
    QTRY_COMPARE(seen, QList<int>{2});
    container.read(source).set(5);
    QTRY_COMPARE(seen, (QList<int>{2, 10}));
    // A holder that fails its rebuild is disposed and takes its subscriptions with it, so an
    // active one shows that the holder survived.
    QVERIFY(subscription.isActive());
}

void TstStateContainer::listenOfHolderEndsWithItsBuild()
{
    ProviderContainer container;
    const Provider<Counter> watched = counterProvider("watched");
    const Provider<Counter> heard = counterProvider("heard");
    QList<std::pair<int, int>> heardChanges;
    Provider<FnNotifier<int>> listener("listener", [&](Ref&) {
        return std::make_unique<FnNotifier<int>>([&](Ref& ref) {
            // Copied into the callback below, so an entry in heardChanges names the build whose
            // listen made it.
            const int generation = ref.watch(watched).state();
            ref.listen(heard, [&heardChanges, generation](const int&, const int& next) {
                heardChanges.append({generation, next});
            });
            return generation;
        });
    });
    ProviderSubscription subscription = container.listen(listener, [] {});

    // Heard by the first build, which gives {0, 1}. ref.listen only runs the callback; it is the
    // change of `watched` that causes a new build.
    container.read(heard).set(1);
    container.read(watched).set(1);
    QTRY_COMPARE(container.read(listener).state(), 1);
    // Had the listen of the first build stayed, this change would add {0, 2} next to {1, 2}.
    container.read(heard).set(2);
    // Only the listen of the current build is left.
    QCOMPARE(heardChanges, (QList<std::pair<int, int>>{{0, 1}, {1, 2}}));
}

void TstStateContainer::disposesWhenLastWatcherLeaves()
{
    ProviderContainer container;
    Journal journal;
    Provider<Service> leaf("leaf",
                           [&](Ref& ref) {
                               ref.onDispose([&] { journal.add("leaf disposed"); });
                               return std::make_unique<Service>(1);
                           },
                           {.autoDispose = true});
    Provider<FnNotifier<int>> user("user",
                                   [&](Ref&) {
                                       return std::make_unique<FnNotifier<int>>([&](Ref& ref) {
                                           ref.onDispose([&] { journal.add("user disposed"); });
                                           return ref.watch(leaf).value;
                                       });
                                   },
                                   {.autoDispose = true});

    // A read alone keeps an auto-dispose holder until the event loop turns.
    QPointer<Service> read = &container.read(leaf);
    // Reading takes no hold on the holder, but the disposal is put off, so the reference from a
    // read can be used for the rest of the turn.
    QVERIFY(container.exists(leaf));
    QTRY_VERIFY(!container.exists(leaf));
    QVERIFY(!read);
    QCOMPARE(journal.entries, QStringList{"leaf disposed"});
    journal.entries.clear();

    ProviderSubscription subscription = container.listen(user, [] {});
    // These pointers do not keep the holders alive. They tell later whether the same objects are
    // still there.
    QPointer<FnNotifier<int>> userHolder = &container.read(user);
    QPointer<Service> leafHolder = &container.read(leaf);
    // Several turns pass. The subscription holds `user`, and the watch inside `user` holds `leaf`.
    QTest::qWait(20);
    QVERIFY(container.exists(leaf));

    // Leaving and coming back within one turn keeps the holder.
    subscription.reset();
    subscription = container.listen(user, [] {});
    // Here the disposal put off by the reset would run. The comparison of addresses below shows
    // that the holder was kept and not made again.
    QCoreApplication::processEvents();
    QTest::qWait(20);
    QCOMPARE(userHolder.data(), &container.read(user));

    subscription.reset();
    QVERIFY(container.exists(user));
    // Waits for `leaf` because it goes last: its only watcher has to leave before it can be
    // disposed. By then `user` must be gone as well.
    QTRY_VERIFY(!container.exists(leaf));
    QVERIFY(!container.exists(user));
    QVERIFY(!userHolder);
    QVERIFY(!leafHolder);
    QCOMPARE(journal.entries, (QStringList{"user disposed", "leaf disposed"}));
}

void TstStateContainer::keepsHolderWhileLinkOpen()
{
    ProviderContainer container;
    const Provider<Counter> trigger = counterProvider("trigger");
    std::unique_ptr<KeepAliveLink> link;
    std::unique_ptr<KeepAliveLink> staleLink;
    int disposals = 0;
    Provider<FnNotifier<int>> kept("kept",
                                   [&](Ref&) {
                                       return std::make_unique<FnNotifier<int>>([&](Ref& ref) {
                                           ref.onDispose([&] { ++disposals; });
                                           // On a rebuild the earlier link is put aside, not
                                           // destroyed, so that the test can close it later. In
                                           // the first build `link` is null and so is staleLink.
                                           staleLink = std::move(link);
                                           link = std::make_unique<KeepAliveLink>(ref.keepAlive());
                                           return ref.watch(trigger).state();
                                       });
                                   },
                                   {.autoDispose = true});

    container.read(kept);
    // There is no listener and no watcher: only the open link keeps the holder over these turns.
    QTest::qWait(20);
    QVERIFY(container.exists(kept));

    // A rebuild drops the links of the earlier build: closing one no longer counts.
    container.read(trigger).set(1);
    // The read rebuilds the stale holder at once, so from here staleLink belongs to the first
    // build and `link` to the second.
    QCOMPARE(container.read(kept).state(), 1);
    staleLink.reset();
    QTest::qWait(20);
    QVERIFY(container.exists(kept));

    // Nothing else holds it now, so closing the current build's link lets it go on a later turn.
    link->close();
    QTRY_VERIFY(!container.exists(kept));
    // One for the first build, ended by the rebuild, and one for the holder's disposal.
    QCOMPARE(disposals, 2);

    // A link that outlives its holder (its timer is not cancelled) closes harmlessly.
    container.read(kept);
    // An open link holds off auto-disposal but not invalidate: with nobody watching, the holder is
    // disposed right away.
    container.invalidate(kept);
    QCOMPARE(disposals, 3);
    link.reset();
    QCoreApplication::processEvents();
    QVERIFY(!container.exists(kept));
}

void TstStateContainer::keepsHolderForSetTime()
{
    ProviderContainer container;
    constexpr auto keepFor = 50ms;
    QElapsedTimer sinceCreation;
    // Stays -1 if onDispose never runs, and -1 fails the check of the elapsed time.
    qint64 disposedAfter = -1;
    Provider<Service> timed("timed",
                            [&](Ref& ref) {
                                ref.onDispose([&] { disposedAfter = sinceCreation.elapsed(); });
                                return std::make_unique<Service>(1);
                            },
                            {.autoDispose = true, .keepAliveFor = keepFor});

    // Started just before the holder is made, so the measured time covers its whole life.
    sinceCreation.start();
    container.read(timed);
    QTRY_VERIFY(!container.exists(timed));
    // Only the lower bound is compared, since a busy event loop can delay the disposal.
    QVERIFY2(disposedAfter >= keepFor.count(), qPrintable(QString::number(disposedAfter)));

    // Once the time has passed, the last watcher leaving disposes it on the next turn.
    ProviderSubscription subscription = container.listen(timed, [] {});
    // 70 ms, longer than the 50 ms hold, so only the subscription still keeps the holder.
    QTest::qWait(int(keepFor.count()) + 20);
    QVERIFY(container.exists(timed));
    subscription.reset();
    QTRY_VERIFY(!container.exists(timed));
}

void TstStateContainer::familyKeyedByArgument()
{
    ProviderContainer container;
    QStringList made;
    // The factory gets the argument as well as the Ref. The argument also becomes part of the key,
    // as in service(a).
    ProviderFamily<Service, QString> services("service",
                                              [&](Ref&, const QString& name) {
                                                  made.append(name);
                                                  return std::make_unique<Service>(
                                                      int(name.size()));
                                              },
                                              {.autoDispose = true});

    ProviderSubscription a = container.listen(services("a"), [] {});
    ProviderSubscription b = container.listen(services("bb"), [] {});
    // services("a") is called anew each time. Equal arguments must lead to the same holder,
    // whichever provider object the call returned.
    QCOMPARE(&container.read(services("a")), &container.read(services("a")));
    QVERIFY(&container.read(services("a")) != &container.read(services("bb")));
    // The value is the length of the name, so "bb" gives 2 and shows that the argument reached the
    // factory.
    QCOMPARE(container.read(services("bb")).value, 2);
    QCOMPARE(services("a").key(), QStringLiteral("service(a)"));

    a.reset();
    QTRY_VERIFY(!container.exists(services("a")));
    QVERIFY(container.exists(services("bb")));
    // One run for each argument: none of the later reads or exists calls used the factory again,
    // even after "a" was disposed.
    QCOMPARE(made, (QStringList{"a", "bb"}));
}

void TstStateContainer::overridesReplaceFactory()
{
    // Outside objects outlive the container that holds them.
    Service outside(3);
    FnNotifier<int> outsideNotifier([](Ref&) { return 4; });
    ProviderContainer container;
    Provider<Service> service("service", [](Ref&) { return std::make_unique<Service>(1); });
    Provider<Service> bridge("bridge", [](Ref&) { return std::make_unique<Service>(1); });
    Provider<FnNotifier<int>> notifier(
        "notifier", [](Ref&) { return std::make_unique<FnNotifier<int>>([](Ref&) { return 1; }); });

    container.overrideWith(service, [](Ref&) { return std::make_unique<Service>(2); });
    container.overrideWithValue(bridge, &outside);
    // The container returns this very object, yet its own build function is run for it: that is
    // where the 4 comes from.
    container.overrideWithValue(notifier, &outsideNotifier);
    QCOMPARE(container.read(service).value, 2);
    QCOMPARE(&container.read(bridge), &outside);
    QCOMPARE(&container.read(notifier), &outsideNotifier);
    QCOMPARE(outsideNotifier.state(), 4);

    // By now `service` has an override and a live holder. A further override throws and changes
    // nothing, so the value stays 2.
    QVERIFY_THROWS_EXCEPTION(std::logic_error, container.overrideWith(service, [](Ref&) {
        return std::make_unique<Service>(9);
    }));
    QCOMPARE(container.read(service).value, 2);
}

void TstStateContainer::invalidateDisposesOrRebuilds()
{
    ProviderContainer container;
    int made = 0;
    int disposed = 0;
    Provider<Service> service("service", [&](Ref& ref) {
        ref.onDispose([&] { ++disposed; });
        // Each object carries the number of its making, so a value tells which one is being read.
        return std::make_unique<Service>(++made);
    });

    QPointer<Service> first = &container.read(service);
    container.invalidate(service);
    // The dispose callback runs within invalidate. The object itself is only waited for below, so
    // do not count on it being gone at once.
    QCOMPARE(disposed, 1);
    QVERIFY(!container.exists(service));
    QTRY_VERIFY(!first);
    QCOMPARE(container.read(service).value, 2);

    // Watched: rebuilt at once, the watcher rebuilt in turn and the subscription kept.
    Provider<FnNotifier<int>> user("user", [&](Ref&) {
        return std::make_unique<FnNotifier<int>>(
            [&](Ref& ref) { return ref.watch(service).value; });
    });
    int told = 0;
    ProviderSubscription subscription = container.listen(user, [&] { ++told; });
    ProviderSubscription serviceSubscription = container.listen(service, [&] { ++told; });
    container.invalidate(service);
    QCOMPARE(made, 3);
    // Only the listener of `service` has been told so far. `user` is merely stale, and its
    // listener is told when it has been rebuilt.
    QCOMPARE(told, 1);
    // The read rebuilds `user` with the third service, which brings `told` to 2.
    QTRY_COMPARE(container.read(user).state(), 3);
    QCOMPARE(told, 2);
    QVERIFY(subscription.isActive());
    QVERIFY(serviceSubscription.isActive());
}

void TstStateContainer::invalidateSelfRebuildsAtOnce()
{
    ProviderContainer container;
    int builds = 0;
    Ref* holderRef = nullptr;
    Provider<FnNotifier<int>> self("self", [&](Ref&) {
        return std::make_unique<FnNotifier<int>>([&](Ref& ref) {
            // Kept past the end of the build: the Ref can still be used while its holder lives.
            holderRef = &ref;
            return ++builds;
        });
    });
    QList<int> seen;
    ProviderSubscription subscription =
        container.listen(self, [&](const int&, const int& next) { seen.append(next); });

    holderRef->invalidateSelf();
    // No turn of the event loop is needed, unlike for a rebuild caused by a watched holder.
    QCOMPARE(builds, 2);
    QCOMPARE(container.read(self).state(), 2);
    // The first build, which gave 1, happened while listening and is not reported.
    QCOMPARE(seen, QList<int>{2});
}

void TstStateContainer::failedBuildLeavesNothing()
{
    ProviderContainer container;
    int attempts = 0;
    bool cleanedUp = false;
    // The return type is written out because the body only throws and the compiler would deduce
    // void.
    Provider<Service> failing("failing", [&](Ref& ref) -> std::unique_ptr<Service> {
        ++attempts;
        // Registered before the throw, so it has to run although no object was ever made.
        ref.onDispose([&] { cleanedUp = true; });
        throw std::runtime_error("no backend");
    });
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, container.read(failing));
    QVERIFY(cleanedUp);
    QVERIFY(!container.exists(failing));
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, container.read(failing));
    // The failure is not remembered: the second read ran the factory again.
    QCOMPARE(attempts, 2);

    // A notifier whose build throws is destroyed; the exception reaches whoever watched it.
    QPointer<QObject> made;
    Provider<FnNotifier<int>> failingNotifier("failingNotifier", [&](Ref&) {
        auto notifier = std::make_unique<FnNotifier<int>>(
            [](Ref&) -> int { throw std::runtime_error("bad cache"); });
        // Here the factory succeeds and the throw comes from the later build, so there is an
        // object that must be destroyed. This pointer shows that it was.
        made = notifier.get();
        return notifier;
    });
    Provider<FnNotifier<int>> watcher("watcher", [&](Ref&) {
        return std::make_unique<FnNotifier<int>>(
            [&](Ref& ref) { return ref.watch(failingNotifier).state(); });
    });
    // The exception passes through two unfinished builds, failingNotifier and then watcher, and
    // neither may leave a holder behind.
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, container.read(watcher));
    QVERIFY(!made);
    QVERIFY(!container.exists(watcher));
    QVERIFY(!container.exists(failingNotifier));
}

void TstStateContainer::failedRebuildDisposesHolder()
{
    ProviderContainer container;
    const Provider<Counter> input = counterProvider("input");
    Provider<Service> parsed("parsed", [&](Ref& ref) {
        const int value = ref.watch(input).state();
        if (value < 0) {
            throw std::runtime_error("negative");
        }
        return std::make_unique<Service>(value);
    });
    ProviderSubscription subscription = container.listen(parsed, [] {});

    // A rebuild run by the event loop has no caller to throw to, so the error is logged instead.
    // ignoreMessage also fails the test if this message does not come.
    QTest::ignoreMessage(QtCriticalMsg, "Rebuilding parsed failed: negative");
    container.read(input).set(-1);
    QTRY_VERIFY(!container.exists(parsed));
    // The subscription ends with its holder, so a later holder of the same provider has to be
    // listened to again.
    QVERIFY(!subscription.isActive());

    // `input` is not harmed by its dependent's failure, and the next read makes a new service from
    // it.
    container.read(input).set(2);
    QCOMPARE(container.read(parsed).value, 2);
}

void TstStateContainer::detectsCycles_data()
{
    QTest::addColumn<bool>("watch");
    QTest::newRow("watch") << true;
    QTest::newRow("read") << false;
}

void TstStateContainer::detectsCycles()
{
    QFETCH(bool, watch);
    ProviderContainer container;
    // Filled in only after `b` exists, since the two providers refer to each other. Nothing calls
    // it before the first read.
    std::function<int(Ref&)> readA;
    Provider<Service> a("a", [&](Ref& ref) { return std::make_unique<Service>(readA(ref)); });
    Provider<Service> b("b", [&](Ref& ref) {
        // A plain read must find the cycle as well: it would call into an unfinished build just as
        // a watch does.
        return std::make_unique<Service>(watch ? ref.watch(a).value : ref.read(a).value);
    });
    readA = [&](Ref& ref) { return ref.watch(b).value; };

    // Caught by hand because the text matters too: it names the holders in the order they were
    // entered and ends with the one entered twice.
    try {
        container.read(a);
        QFAIL("a cycle was not detected");
    } catch (const std::logic_error& error) {
        QCOMPARE(QString::fromUtf8(error.what()), QStringLiteral("Dependency cycle: a -> b -> a"));
    }
    QVERIFY(!container.exists(a));
    QVERIFY(!container.exists(b));

    // The shortest cycle. The factory captures the provider it belongs to, which works because it
    // runs only once the provider is complete.
    Provider<Service> self(
        "self", [&](Ref& ref) { return std::make_unique<Service>(ref.read(self).value); });
    QVERIFY_THROWS_EXCEPTION(std::logic_error, container.read(self));
}

void TstStateContainer::cycleFormedByRebuildIsReported()
{
    // b starts watching a only after a change, when a already watches b.
    ProviderContainer container;
    const Provider<Counter> flag = counterProvider("flag");
    std::function<int(Ref&)> buildB;
    Provider<FnNotifier<int>> b("b", [&](Ref&) {
        return std::make_unique<FnNotifier<int>>([&](Ref& ref) { return buildB(ref); });
    });
    Provider<FnNotifier<int>> a("a", [&](Ref&) {
        return std::make_unique<FnNotifier<int>>(
            [&](Ref& ref) { return ref.watch(b).state() + 1; });
    });
    // While flag is 0, b does not touch a, so the first builds succeed and a is 0 + 1 = 1. The
    // watch of a begins only in the rebuild.
    buildB = [&](Ref& ref) { return ref.watch(flag).state() ? ref.watch(a).state() : 0; };
    ProviderSubscription subscription = container.listen(a, [] {});
    QCOMPARE(container.read(a).state(), 1);

    // Two failures follow from one change. Rebuilding b enters a, which needs b; then a is
    // rebuilt, makes b afresh and meets itself. The order of the names in each message shows where
    // it started.
    QTest::ignoreMessage(QtCriticalMsg, "Rebuilding b failed: Dependency cycle: b -> a -> b");
    QTest::ignoreMessage(QtCriticalMsg, "Rebuilding a failed: Dependency cycle: a -> b -> a");
    container.read(flag).set(1);
    QTRY_VERIFY(!container.exists(a));
    QVERIFY(!container.exists(b));
    QVERIFY(!subscription.isActive());
}

void TstStateContainer::destroyDisposesDependentsFirst()
{
    // Declared before the container, because the dispose callbacks write to it while the container
    // is being destroyed.
    Journal journal;
    auto container = std::make_unique<ProviderContainer>();
    const Provider<Counter> toggle = counterProvider("toggle");
    auto service = [&](const QString& key, std::function<void(Ref&)> depend) {
        // `key` and `depend` are copied, as the factory runs long after this helper has returned.
        return Provider<Service>(key, [&journal, key, depend](Ref& ref) {
            ref.onDispose([&journal, key] { journal.add(key); });
            depend(ref);
            return std::make_unique<Service>(0);
        });
    };
    const Provider<Service> base = service("base", [](Ref&) {});
    // Only reads `base`, yet that counts as depending on it: `late` has to be disposed first.
    const Provider<Service> late = service("late", [&](Ref& ref) { ref.read(base); });
    const Provider<Service> middle = service("middle", [&](Ref& ref) {
        ref.watch(base);
        // After a rebuild it also watches a holder made after it.
        if (ref.watch(toggle).state()) {
            ref.watch(late);
        }
    });
    const Provider<Service> top = service("top", [&](Ref& ref) { ref.watch(middle); });
    ProviderSubscription subscription = container->listen(top, [] {});
    container->read(toggle).set(1);
    // The rebuild of `middle` is what makes `late`, so its existence shows that the new dependency
    // is in place.
    QTRY_VERIFY(container->exists(late));
    // Drops what the rebuild itself disposed, so that only the destruction is compared.
    journal.entries.clear();

    container.reset();
    // Dependencies set the order, not age: `middle` goes before `late`, although `late` was made
    // after it.
    QCOMPARE(journal.entries, (QStringList{"top", "middle", "late", "base"}));
    QVERIFY(!subscription.isActive());
}

void TstStateContainer::standardRetryDelays_data()
{
    QTest::addColumn<int>("retry");
    QTest::addColumn<int>("delayMs");
    // The delay doubles from 200 ms and stays at 6400 ms from the sixth retry on: 200 * 2^5 =
    // 6400.
    const QList<int> expected{200, 400, 800, 1600, 3200, 6400, 6400, 6400, 6400, 6400};
    // Retries are numbered from 1, hence the index of retry - 1.
    for (int retry = 1; retry <= expected.size(); ++retry) {
        QTest::addRow("retry %d", retry) << retry << expected.at(retry - 1);
    }
}

void TstStateContainer::standardRetryDelays()
{
    QFETCH(int, retry);
    QFETCH(int, delayMs);
    // Default constructed, so these are the values that apply when nobody sets a policy.
    const AsyncRetryPolicy policy;
    QCOMPARE(policy.maxRetries, 10);
    QCOMPARE(policy.delayBefore(retry).count(), delayMs);
}

void TstStateContainer::asyncRetriesFailedComputation_data()
{
    QTest::addColumn<int>("failures");
    QTest::addColumn<int>("attempts");
    QTest::addColumn<bool>("succeeds");
    QTest::addColumn<AsyncRetries>("retries");
    QTest::newRow("succeeds on third attempt") << 2 << 3 << true << AsyncRetries::containerPolicy;
    // 100 failures are more than the policy allows: the first attempt and 10 retries make 11, and
    // then the error is final.
    QTest::newRow("fails every attempt") << 100 << 11 << false << AsyncRetries::containerPolicy;
    QTest::newRow("no retries unless asked") << 1 << 1 << false << AsyncRetries::none;
}

void TstStateContainer::asyncRetriesFailedComputation()
{
    QFETCH(int, failures);
    QFETCH(int, attempts);
    QFETCH(bool, succeeds);
    QFETCH(AsyncRetries, retries);
    ProviderContainer container;
    QList<int> requestedRetries;
    // Records each number it is asked about and shortens the wait to 1 ms, so that ten retries
    // finish quickly.
    container.setAsyncRetryPolicy({.maxRetries = 10, .delayBefore = [&](int retry) {
                                       requestedRetries.append(retry);
                                       return 1ms;
                                   }});
    Provider<FlakyLoader> loader("loader", [failures, retries](Ref&) {
        return std::make_unique<FlakyLoader>(failures, retries);
    });
    QList<AsyncValue<int>::Status> seen;
    ProviderSubscription subscription =
        container.listen(loader, [&](const AsyncValue<int>&, const AsyncValue<int>& next) {
            seen.append(next.status());
        });
    // listen has started the first build, which is still in its wait.
    QVERIFY(container.read(loader).state().isLoading());

    // Failed attempts in between leave the state loading, so this ends only with the final
    // outcome.
    QTRY_VERIFY(!container.read(loader).state().isLoading());
    const FlakyLoader& holder = container.read(loader);
    QCOMPARE(holder.attempts, attempts);
    QList<int> expectedRetries;
    // Three attempts ask for the delays of retries 1 and 2; a single attempt asks for none.
    for (int retry = 1; retry < attempts; ++retry) {
        expectedRetries.append(retry);
    }
    QCOMPARE(requestedRetries, expectedRetries);
    // Each retry is a fresh build; nothing but the outcome reaches listeners.
    QCOMPARE(holder.disposedBuilds, attempts - 1);
    QCOMPARE(seen.size(), 1);
    if (succeeds) {
        QCOMPARE(holder.state().value(), std::optional<int>(42));
    } else {
        QVERIFY(holder.state().hasError());
        QCOMPARE(holder.state().errorMessage(), QStringLiteral("offline"));
        // No attempt ever succeeded, so there is no earlier value to show beside the error.
        QVERIFY(!holder.state().hasValue());
    }
}

void TstStateContainer::asyncRebuildCancelsRetry()
{
    ProviderContainer container;
    int retriesDue = 0;
    container.setAsyncRetryPolicy({.maxRetries = 10, .delayBefore = [&](int) {
                                       // Asked when the retry is planned, not when it runs. So
                                       // retriesDue turns 1 while the retry is still 300 ms away.
                                       ++retriesDue;
                                       return 300ms;
                                   }});
    Provider<FlakyLoader> loader("loader", [](Ref&) { return std::make_unique<FlakyLoader>(1); });
    ProviderSubscription subscription = container.listen(loader, [] {});
    // The reference stays good over the invalidate below, because a notifier in use is rebuilt in
    // place.
    FlakyLoader& holder = container.read(loader);
    QTRY_COMPARE(retriesDue, 1);
    QVERIFY(holder.state().isLoading());

    // The rebuild's attempt succeeds; the retry that was due must not run as well.
    container.invalidate(loader);
    // Taken after invalidate, which has already started the new attempt, so the count must not
    // change from here on.
    const int attempts = holder.attempts;
    QTRY_COMPARE(holder.state().value(), std::optional<int>(42));
    // Longer than the 300 ms delay, so a retry left over from the first build would have run by
    // now.
    QTest::qWait(400);
    QCOMPARE(holder.attempts, attempts);
}

void TstStateContainer::asyncDropsResultOfEarlierBuild()
{
    ProviderContainer container;
    Gate first;
    Gate second;
    GateLog log;
    Provider<GatedLoader> loader("loader", [&](Ref&) {
        return std::make_unique<GatedLoader>(QList<Gate*>{&first, &second}, &log);
    });
    ProviderSubscription subscription = container.listen(loader, [] {});
    // Starts attempt 2, waiting for `second`, while attempt 1 still waits for `first`.
    container.invalidate(loader);

    second.open();
    QTRY_COMPARE(container.read(loader).state().value(), std::optional<int>(2));
    // Opened in reverse order: attempt 1 now ends with 1 after the state is already 2, and must
    // not replace it.
    first.open();
    // Makes sure that the old build really went past its gate; otherwise the last check could pass
    // before there was a result to drop.
    QTRY_COMPARE(log.resumed, 2);
    QCoreApplication::processEvents();
    QCOMPARE(container.read(loader).state().value(), std::optional<int>(2));
}

void TstStateContainer::asyncHolderDisposedMidAwait()
{
    ProviderContainer container;
    Gate gate;
    GateLog log;
    Provider<GatedLoader> loader(
        "loader", [&](Ref&) { return std::make_unique<GatedLoader>(QList<Gate*>{&gate}, &log); },
        {.autoDispose = true});
    ProviderSubscription subscription = container.listen(loader, [] {});
    QPointer<GatedLoader> holder = &container.read(loader);

    // The last subscription leaves while the build waits, and the wait itself does not keep an
    // auto-dispose holder.
    subscription.reset();
    QTRY_VERIFY(!holder);
    // The coroutine has outlived its holder and still resumes here. It finds its QPointer null and
    // touches only the log.
    gate.open();
    QTRY_VERIFY(log.resumedAfterDisposal);
    // The late result does not bring the holder back.
    QVERIFY(!container.exists(loader));
}

void TstStateContainer::sessionEndDisposesTheScopeAndItsDependents()
{
    Journal journal;
    ProviderContainer container;
    auto recorded = [&journal](const QString& name, Ref& ref) {
        ref.onDispose([&journal, name] { journal.add(name); });
    };
    ProviderFamily<FnNotifier<int>, QString> chats(
        "chat",
        [&](Ref&, const QString& name) {
            // `name` is copied because it is a parameter of the factory, while the build runs
            // after the factory has returned.
            return std::make_unique<FnNotifier<int>>([&, name](Ref& ref) {
                recorded(name, ref);
                return 1;
            });
        },
        {.autoDispose = true, .keepAliveFor = std::chrono::seconds(300), .sessionScoped = true});
    Provider<FnNotifier<int>> watcher("watcher", [&](Ref&) {
        return std::make_unique<FnNotifier<int>>([&](Ref& ref) {
            recorded("watcher", ref);
            // The three dependents differ in kind: this one watches, the next listens, and the
            // reader only reads. None is session scoped itself, yet each must go.
            return ref.watch(chats("a")).state();
        });
    });
    Provider<FnNotifier<int>> listener("listener", [&](Ref&) {
        return std::make_unique<FnNotifier<int>>([&](Ref& ref) {
            recorded("listener", ref);
            ref.listen(chats("b"), [] {});
            return 0;
        });
    });
    // Keeps what it read: it must end with the session as well.
    Provider<Service> reader("reader", [&](Ref& ref) {
        recorded("reader", ref);
        return std::make_unique<Service>(ref.read(chats("c")).state());
    });
    Provider<Service> unrelated("unrelated", [&](Ref& ref) {
        recorded("unrelated", ref);
        return std::make_unique<Service>(3);
    });
    const QList<Provider<FnNotifier<int>>> scoped{chats("a"), chats("b"), chats("c")};
    QList<QPointer<QObject>> ended;
    for (const auto& chat : scoped) {
        ended.append(&container.read(chat));
    }
    ended.append(&container.read(watcher));
    ended.append(&container.read(listener));
    ended.append(&container.read(reader));
    QPointer<Service> kept = &container.read(unrelated);
    // Makes the old state differ from a fresh one, so that a holder carried over would show 5
    // instead of 1. It also leaves `watcher` stale when the session ends.
    container.read(chats("a")).set(5);

    container.endSession();
    // Checked without a turn of the event loop: the objects are destroyed by the time endSession
    // returns.
    for (const QPointer<QObject>& holder : ended) {
        QVERIFY(!holder);
    }
    QVERIFY(kept);
    QVERIFY(!container.exists(chats("a")) && !container.exists(watcher));
    QVERIFY(!container.exists(reader) && !container.exists(listener));
    // Each dependent went before the holder it depends on.
    QVERIFY(journal.entries.indexOf("watcher") < journal.entries.indexOf("a"));
    QVERIFY(journal.entries.indexOf("listener") < journal.entries.indexOf("b"));
    QVERIFY(journal.entries.indexOf("reader") < journal.entries.indexOf("c"));
    QVERIFY(!journal.entries.contains("unrelated"));

    // The next session's use makes new holders, built afresh.
    QCOMPARE(container.read(watcher).state(), 1);
    QCOMPARE(container.read(chats("a")).state(), 1);
    QVERIFY(container.exists(chats("a")));
    // The same object as before: a holder with no tie to the session lives through its end.
    QCOMPARE(&container.read(unrelated), kept.data());
}

void TstStateContainer::sessionEndStopsTheEndedSessionsWork()
{
    ProviderContainer container;
    QStringList store;
    Provider<SessionWriter> writer("writer",
                                   [&](Ref&) { return std::make_unique<SessionWriter>(&store); },
                                   {.sessionScoped = true});
    Gate gate;
    // Valid only until endSession, which destroys the holder.
    SessionWriter& ended = container.read(writer);
    ended.saveSoon();
    QCoro::Task<void> awaited = ended.saveAfter(&gate);

    // No event loop turn comes between saveSoon and this line, so the timer cannot have fired
    // while the session was still on.
    container.endSession();
    gate.open();
    // Well past the 1 ms debounce, and time enough for the opened gate to resume the waiting call.
    QTest::qWait(20);
    QVERIFY2(store.isEmpty(), qPrintable(store.join(u',')));

    // The next session's holder saves as usual.
    container.read(writer).saveSoon();
    QCoro::Task<void> next = container.read(writer).saveAfter(&gate);
    // The earlier open() does not count for this new wait, so the gate is opened again.
    gate.open();
    // One "debounced" and one "awaited", in whichever order they come.
    QTRY_COMPARE(store.size(), 2);
}

void TstStateContainer::subscriptionFollowsItsHandleIntoTheNextSession()
{
    ProviderContainer container;
    const Provider<Counter> scoped("scoped", [](Ref&) { return std::make_unique<Counter>(); },
                                   {.autoDispose = true, .sessionScoped = true});
    QList<std::pair<int, int>> changes;
    int plainCalls = 0;
    ProviderSubscription typed =
        container.listen(scoped, [&](const int& previous, const int& next) {
            changes.append({previous, next});
        });
    ProviderSubscription plain = container.listen(scoped, [&] { ++plainCalls; });
    QPointer<Counter> first = &container.read(scoped);
    // Leaves 5 as the last state the subscriptions saw, which the report after the session end has
    // to start from.
    first->set(5);
    changes.clear();
    plainCalls = 0;

    container.endSession();
    QVERIFY(!first);
    // Unlike after a failed rebuild, the subscriptions stay active although their holder is gone.
    QVERIFY(typed.isActive() && plain.isActive());
    // Told once the next session's holder is there, from the state it last saw to that holder's.
    QTRY_COMPARE(plainCalls, 1);
    QCOMPARE(changes, (QList<std::pair<int, int>>{{5, 0}}));
    QPointer<Counter> second = &container.read(scoped);
    QVERIFY(second);
    QCOMPARE(second->state(), 0);
    second->set(2);
    QCOMPARE(changes.last(), (std::pair<int, int>{0, 2}));
    QCOMPARE(plainCalls, 2);

    // A subscription that ends before the next holder is made makes none.
    container.endSession();
    // Both end before the event loop turns, so the holder they would have followed is no longer
    // wanted.
    typed.reset();
    plain.reset();
    QTest::qWait(20);
    QVERIFY(!container.exists(scoped));
    QCOMPARE(plainCalls, 2);
}

void TstStateContainer::sessionEndWithinABuildIsRefused()
{
    ProviderContainer container;
    Provider<Service> ending("ending", [](Ref& ref) {
        // Throws because a build is still running. The build then fails like any other, and no
        // holder is left.
        ref.container().endSession();
        return std::make_unique<Service>(0);
    });
    QVERIFY_THROWS_EXCEPTION(std::logic_error, container.read(ending));
    QVERIFY(!container.exists(ending));
}

// A QCoreApplication is enough: timers and postponed rebuilds need an event loop but no window.
QTEST_GUILESS_MAIN(TstStateContainer)
#include "tst_state_container.moc"
