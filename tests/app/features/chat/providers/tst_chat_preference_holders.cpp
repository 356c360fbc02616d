/*
 * Checks that the recent emojis and the composer height are read from the preference store, change
 * in memory and come back after a restart. Each test fills a temporary store first, binds it into
 * a ProviderContainer and only then reads the notifier, so the notifier starts from the prepared
 * values. A restart is played by dropping the container, reopening the store and reading the same
 * provider from a second container. The data functions supply the rows for the test of the same
 * name.
 */
#include "core/state/provider_container.h"
#include "core/storage/platform_store_providers.h"
#include "features/chat/data/recent_emojis_storage.h"
#include "features/chat/providers/desktop_composer_height_notifier.h"
#include "features/chat/providers/recent_emojis_notifier.h"
#include "support/breakable_preference_store.h"
#include "support/temp_preference_store.h"

#include <QSignalSpy>
#include <QTest>

#include <limits>

namespace {

QStringList emojis(const char* text)
{
    return QString::fromUtf8(text).split(u' ', Qt::SkipEmptyParts);
}

} // namespace

// The recent emojis and the composer height: small holders over the real preference store that
// survive a restart.
class ChatPreferenceHoldersTest : public QObject {
    Q_OBJECT

private:
    static void bind(ProviderContainer& container, PreferenceStore& store)
    {
        // Only the address is handed over, so the tests declare the store before the container and
        // it outlives the notifiers that use it.
        container.overrideWithValue(preferenceStoreProvider, &store);
    }

private Q_SLOTS:
    void recentEmojis_data()
    {
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QStringList>("expected");

        QTest::newRow("nothing stored") << QStringList() << "😀" << emojis("😀");
        QTest::newRow("third moves to the front")
            << emojis("😀 😂 👍 ❤️") << "👍" << emojis("👍 😀 😂 ❤️");
        // Eight entries are kept: 9 goes in front of 1 to 8, which makes nine, and the 8 at the
        // end falls off.
        QTest::newRow("ninth drops the oldest")
            << emojis("1 2 3 4 5 6 7 8") << "9" << emojis("9 1 2 3 4 5 6 7");
        // Choosing 5 gives 5 1 2 3 4 6 7 8 9 10, and the cut to eight then drops 9 and 10.
        QTest::newRow("long stored list cut at the next choice")
            << emojis("1 2 3 4 5 6 7 8 9 10") << "5" << emojis("5 1 2 3 4 6 7 8");
        // The skin tone is part of the string, so the plain thumb moves to the front without
        // removing the toned one.
        QTest::newRow("equal only when exactly equal")
            << emojis("👍🏻 👍") << "👍" << emojis("👍 👍🏻");
    }

    void recentEmojis()
    {
        QFETCH(QStringList, stored);
        QFETCH(QString, chosen);
        QFETCH(QStringList, expected);
        TempPreferenceStore preferences;
        // For an empty row the key stays absent, so that row covers a missing preference and not a
        // stored empty list.
        if (!stored.isEmpty()) {
            preferences->setStringList(RecentEmojisStorage::preferenceKey, stored);
        }
        {
            // The inner scope destroys the first container before the store is reopened, so the
            // second can only get its list from what was stored.
            ProviderContainer container;
            bind(container, preferences.store());
            RecentEmojisNotifier& recent = container.read(recentEmojisProvider);
            // A stored list of ten is shown whole here; it is shortened by record, not by reading.
            QCOMPARE(recent.state(), stored);
            recent.record(chosen);
            QCOMPARE(recent.state(), expected);
        }
        ProviderContainer nextRun;
        bind(nextRun, preferences.reopen());
        QCOMPARE(nextRun.read(recentEmojisProvider).state(), expected);
    }

    void recentEmojisKeepTheStateWhenTheWriteFails()
    {
        TempPreferenceStore preferences;
        preferences->setStringList(RecentEmojisStorage::preferenceKey, emojis("😀"));
        BreakablePreferenceStore breakable(preferences.store());
        ProviderContainer container;
        bind(container, breakable);
        RecentEmojisNotifier& recent = container.read(recentEmojisProvider);
        breakable.failWrites = true;
        recent.record(QStringLiteral("👍"));
        QCOMPARE(recent.state(), emojis("👍 😀"));
        QCOMPARE(preferences->getStringList(RecentEmojisStorage::preferenceKey), emojis("😀"));
    }

    void composerHeightRestore_data()
    {
        QTest::addColumn<std::optional<double>>("stored");
        QTest::addColumn<double>("expected");

        QTest::newRow("nothing stored") << std::optional<double>() << 160.0;
        // A stored 100 is below the minimum of 120 and gives the default 160; it is not raised to
        // 120.
        QTest::newRow("too small is ignored") << std::optional<double>(100) << 160.0;
        QTest::newRow("smallest") << std::optional<double>(120) << 120.0;
        QTest::newRow("tall taken unchanged") << std::optional<double>(300) << 300.0;
        // NaN compares false with every number, so a plain check for less than 120 would let it
        // through.
        QTest::newRow("not a number") << std::optional<double>(std::nan("")) << 160.0;
        QTest::newRow("infinite") << std::optional<double>(std::numeric_limits<double>::infinity())
                                  << 160.0;
    }

    void composerHeightRestore()
    {
        QFETCH(std::optional<double>, stored);
        TempPreferenceStore preferences;
        if (stored) {
            preferences->setDouble(DesktopComposerHeightNotifier::preferenceKey, *stored);
        }
        ProviderContainer container;
        bind(container, preferences.store());
        QTEST(container.read(desktopComposerHeightProvider).state(), "expected");
    }

    void composerHeightDrag_data()
    {
        QTest::addColumn<double>("height");
        QTest::addColumn<double>("maxHeight");
        QTest::addColumn<double>("expected");

        QTest::newRow("below the smallest") << 50.0 << 400.0 << 120.0;
        QTest::newRow("above the bound") << 500.0 << 400.0 << 400.0;
        // The minimum wins over a smaller bound: 200 is limited to 90 and still ends at 120.
        QTest::newRow("bound below the smallest") << 200.0 << 90.0 << 120.0;
        QTest::newRow("inside") << 250.5 << 400.0 << 250.5;
        QTest::newRow("unknown bound") << 250.0 << std::nan("") << 120.0;
        QTest::newRow("unknown height") << std::nan("") << 400.0 << 160.0;
    }

    void composerHeightDrag()
    {
        QFETCH(double, height);
        QFETCH(double, maxHeight);
        TempPreferenceStore preferences;
        ProviderContainer container;
        bind(container, preferences.store());
        DesktopComposerHeightNotifier& composer = container.read(desktopComposerHeightProvider);
        composer.dragTo(height, maxHeight);
        QTEST(composer.state(), "expected");
        // Dragging changes only the state in memory; the store gets nothing until persist is
        // called.
        QVERIFY(!preferences->contains(DesktopComposerHeightNotifier::preferenceKey));
    }

    void composerHeightPersistsOnlyWhenAsked()
    {
        TempPreferenceStore preferences;
        {
            ProviderContainer container;
            bind(container, preferences.store());
            DesktopComposerHeightNotifier& composer = container.read(desktopComposerHeightProvider);
            QSignalSpy changes(&composer, &NotifierBase::changed);
            composer.dragTo(220, 400);
            // Repeating the same height must not signal again, hence one change for two drags.
            composer.dragTo(220, 400);
            QCOMPARE(changes.size(), 1);
            composer.persist();
        }
        ProviderContainer nextRun;
        bind(nextRun, preferences.reopen());
        QCOMPARE(nextRun.read(desktopComposerHeightProvider).state(), 220.0);
    }
};

QTEST_GUILESS_MAIN(ChatPreferenceHoldersTest)
#include "tst_chat_preference_holders.moc"
