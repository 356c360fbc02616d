// The stored consent and its gate, and the stored answer to the notification prompt, on the
// real preference store.

#include "core/platform/preference_store.h"
#include "core/privacy/privacy_consent_storage.h"
#include "core/state/provider_container.h"
#include "core/storage/platform_store_providers.h"
#include "features/privacy/data/notification_permission_prefs.h"
#include "features/privacy/providers/privacy_gate_provider.h"
#include "support/breakable_preference_store.h"
#include "support/temp_preference_store.h"
#include "support/wait_for_task.h"

#include <QRegularExpression>
#include <QTest>

// Checks how stored preferences decide whether the privacy gate opens, and what accepting,
// declining and resetting leave in the store. The gate slots put a temporary store, or a wrapper
// that can be told to fail, into a new ProviderContainer and then read the gate from it. The
// override has to come before that first read, because the gate loads its answer from whatever
// store the container gives it. The store is declared before the container in each slot, so it
// outlives the gate that uses it. The notification answer needs no container: its class works on
// the store directly.
class TestPrivacyConsent : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void storedConsent_data();
    void storedConsent();
    void acceptingStoresAndOpensTheGate();
    void failedWriteKeepsTheGateClosed();
    void failedReadCountsAsNotAccepted();
    void notificationPermissionAnswer();
};

void TestPrivacyConsent::storedConsent_data()
{
    QTest::addColumn<QVariant>("accepted");
    QTest::addColumn<QVariant>("version");
    QTest::addColumn<bool>("given");

    QTest::newRow("nothing stored") << QVariant() << QVariant() << false;
    // The only row that opens the gate: a real boolean true together with exactly this version
    // string. Each later row spoils one of the two values, by content, by type or by leaving it
    // out.
    QTest::newRow("current version") << QVariant(true) << QVariant("1.0.0") << true;
    QTest::newRow("older version") << QVariant(true) << QVariant("0.9.0") << false;
    QTest::newRow("no version") << QVariant(true) << QVariant() << false;
    QTest::newRow("declined") << QVariant(false) << QVariant("1.0.0") << false;
    QTest::newRow("accepted stored as text") << QVariant("true") << QVariant("1.0.0") << false;
    QTest::newRow("version stored as number") << QVariant(true) << QVariant(1) << false;
}

void TestPrivacyConsent::storedConsent()
{
    QFETCH(QVariant, accepted);
    QFETCH(QVariant, version);
    QFETCH(bool, given);

    TempPreferenceStore store;
    // Chooses the setter by the variant's type, so that a wrongly typed value really lands in the
    // store with that type: QVariant(1) goes through setInt, QVariant("true") through setString.
    // An invalid variant writes nothing, which leaves the key absent.
    const auto put = [&](const QString& key, const QVariant& value) {
        if (value.typeId() == QMetaType::Bool) {
            store->setBool(key, value.toBool());
        } else if (value.typeId() == QMetaType::Int) {
            store->setInt(key, value.toInt());
        } else if (value.isValid()) {
            store->setString(key, value.toString());
        }
    };
    put(QStringLiteral("privacy_consent_accepted"), accepted);
    put(QStringLiteral("privacy_consent_version"), version);

    ProviderContainer container;
    container.overrideWithValue<PreferenceStore>(preferenceStoreProvider, &store.store());
    const PrivacyGateNotifier& gate = container.read(privacyGateProvider);
    QTRY_VERIFY(!gate.state().isLoading());
    QCOMPARE(gate.isAccepted(), given);
    // Refusal must be a loaded value of false, not an empty optional, even when nothing was
    // stored.
    QCOMPARE(gate.state().value(), std::optional<bool>(given));
}

void TestPrivacyConsent::acceptingStoresAndOpensTheGate()
{
    TempPreferenceStore store;
    {
        // This container lives in its own block, so it and its gate are gone before the store is
        // reopened.
        ProviderContainer container;
        container.overrideWithValue<PreferenceStore>(preferenceStoreProvider, &store.store());
        PrivacyGateNotifier& gate = container.read(privacyGateProvider);
        QTRY_VERIFY(!gate.state().isLoading());
        QVERIFY(!gate.isAccepted());

        waitForTask(gate.acceptPolicy());
        QVERIFY(gate.isAccepted());
        QCOMPARE(store->getBool("privacy_consent_accepted"), true);
        QCOMPARE(store->getString("privacy_consent_version"), QStringLiteral("1.0.0"));
        const QString timestamp = store->getString("privacy_consent_timestamp").value_or("");
        // The pattern is anchored at both ends: three digits of milliseconds are required, and a
        // trailing Z or zone offset would not match.
        QVERIFY2(QRegularExpression(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}$)")
                     .match(timestamp)
                     .hasMatch(),
                 qPrintable(timestamp));
    }

    // The next start goes straight through.
    store.reopen();
    // A new container has no memory of the earlier acceptance, so an open gate here can only come
    // from what was written to the store.
    ProviderContainer container;
    container.overrideWithValue<PreferenceStore>(preferenceStoreProvider, &store.store());
    const PrivacyGateNotifier& gate = container.read(privacyGateProvider);
    QTRY_VERIFY(!gate.state().isLoading());
    QVERIFY(gate.isAccepted());
}

void TestPrivacyConsent::failedWriteKeepsTheGateClosed()
{
    TempPreferenceStore store;
    BreakablePreferenceStore breakable(store.store());
    ProviderContainer container;
    container.overrideWithValue<PreferenceStore>(preferenceStoreProvider, &breakable);
    PrivacyGateNotifier& gate = container.read(privacyGateProvider);
    QTRY_VERIFY(!gate.state().isLoading());

    // Writes start failing only after the gate has loaded, so the failure belongs to
    // acceptPolicy() alone.
    breakable.failWrites = true;
    // The store's error has to reach whoever waits for the task, not be swallowed on the way.
    QVERIFY_THROWS_EXCEPTION(PreferenceStoreError, waitForTask(gate.acceptPolicy()));
    QVERIFY(!gate.isAccepted());
    // After the failed write the state is still the plain false from loading, so the gate can go
    // on being shown as unanswered.
    QCOMPARE(gate.state().value(), std::optional<bool>(false));
}

void TestPrivacyConsent::failedReadCountsAsNotAccepted()
{
    TempPreferenceStore store;
    // Valid consent is written straight to the real store, past the wrapper. The refusal below can
    // then only be due to the failed read.
    store->setBool("privacy_consent_accepted", true);
    store->setString("privacy_consent_version", "1.0.0");
    BreakablePreferenceStore breakable(store.store());
    breakable.failReads = true;
    ProviderContainer container;
    container.overrideWithValue<PreferenceStore>(preferenceStoreProvider, &breakable);
    const PrivacyGateNotifier& gate = container.read(privacyGateProvider);
    // No retry hides the failure: the consent screen shows at once.
    QVERIFY(gate.state().hasError());
    QVERIFY(!gate.isAccepted());
}

void TestPrivacyConsent::notificationPermissionAnswer()
{
    TempPreferenceStore store;
    NotificationPermissionPrefs prefs(store.store());
    QVERIFY(!prefs.hasAsked());
    QVERIFY(!prefs.userAgreed());

    prefs.recordAgreed();
    QVERIFY(prefs.hasAsked());
    QVERIFY(prefs.userAgreed());

    // Declining changes the agreement but keeps the fact that the question was asked; the two are
    // stored under separate keys.
    prefs.recordDeclined();
    QVERIFY(prefs.hasAsked());
    QVERIFY(!prefs.userAgreed());
    QCOMPARE(store->getBool("notification_permission_user_agreed"), false);

    // A reset removes both keys instead of writing false, which brings back the state of never
    // having been asked.
    prefs.reset();
    QVERIFY(!store->contains("notification_permission_asked"));
    QVERIFY(!store->contains("notification_permission_user_agreed"));
    // A new object on the reopened store shows that the removal itself was stored.
    QVERIFY(!NotificationPermissionPrefs(store.reopen()).hasAsked());
}

// Nothing here needs a window, so the slots run on a QCoreApplication without a GUI.
QTEST_GUILESS_MAIN(TestPrivacyConsent)
#include "tst_privacy_consent.moc"
