/*
 * Follows a language choice from its stored form to the running program. AppLocales reduces a
 * locale to a supported language, LocaleStorage reads the stored value or else the system's,
 * LocaleBootstrap keeps the result as the initial language, and LocaleNotifier starts from that
 * and writes changes back. The initial language is shared by the whole process, so the order of
 * the tests matters: the first call of load() must come after the check of the default.
 */
#include "app/core/logger/captured_log.h"
#include "core/constants/storage_keys.h"
#include "core/l10n/app_locales.h"
#include "core/l10n/locale_bootstrap.h"
#include "core/l10n/locale_notifier.h"
#include "core/l10n/locale_storage.h"
#include "core/state/provider_container.h"
#include "core/storage/platform_store_providers.h"
#include "support/temp_preference_store.h"

#include <QSignalSpy>
#include <QTest>

class LocaleTest : public QObject {
    Q_OBJECT

private:
    // Replaced before each test, so no stored language leaks from one test or data row into the
    // next.
    std::unique_ptr<TempPreferenceStore> m_preferences;

    PreferenceStore& preferences() { return m_preferences->store(); }

private Q_SLOTS:
    void initTestCase() { CapturedLog::install(); }
    void init() { m_preferences = std::make_unique<TempPreferenceStore>(); }

    void resolvesByTheLanguageAlone_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<bool>("supported");
        QTest::addColumn<QString>("resolved");
        QTest::newRow("Russian with a region") << "ru_RU" << true << "ru";
        QTest::newRow("traditional Chinese with a region") << "zh_Hant_TW" << true << "zh";
        QTest::newRow("English of Britain") << "en_GB" << true << "en";
        // An unsupported language resolves to English, which the separate "supported" column tells
        // apart from a real match.
        QTest::newRow("German") << "de_DE" << false << "en";
        QTest::newRow("POSIX C") << "C" << false << "en";
    }

    void resolvesByTheLanguageAlone()
    {
        QFETCH(QString, locale);
        QFETCH(bool, supported);
        QFETCH(QString, resolved);
        QCOMPARE(AppLocales::isSupported(QLocale(locale)), supported);
        const QLocale result = AppLocales::resolve(QLocale(locale));
        QCOMPARE(AppLocales::languageCode(result), resolved);
        // The resolved locale is the one built from the language alone: "en_GB" must give the same
        // locale as plain English, without Britain.
        QCOMPARE(result, QLocale(QLocale::codeToLanguage(resolved)));
    }

    void readsTheStoredOrTheSystemLanguage_data()
    {
        QTest::addColumn<std::optional<QString>>("stored");
        QTest::addColumn<QString>("system");
        QTest::addColumn<QString>("expected");
        using Stored = std::optional<QString>;
        QTest::newRow("nothing stored, Russian system") << Stored() << "ru_RU"
                                                        << "ru";
        QTest::newRow("nothing stored, German system") << Stored() << "de_DE"
                                                       << "en";
        QTest::newRow("nothing stored, traditional Chinese system") << Stored() << "zh_Hant_HK"
                                                                    << "zh";
        // The stored and system values differ here, so the result shows which of them was used.
        QTest::newRow("stored wins over the system") << Stored("zh") << "ru_RU"
                                                     << "zh";
        // A stored value that is not supported does not fall back to the system: with "fr" stored
        // on a Russian system the result is English, not Russian.
        QTest::newRow("stored fr reads as English") << Stored("fr") << "ru_RU"
                                                    << "en";
        // An empty string counts as stored, unlike an absent value. On a Chinese system it
        // therefore gives English.
        QTest::newRow("stored empty reads as English") << Stored("") << "zh_CN"
                                                       << "en";
    }

    void readsTheStoredOrTheSystemLanguage()
    {
        QFETCH(std::optional<QString>, stored);
        QFETCH(QString, system);
        QFETCH(QString, expected);
        // Leaves the key absent when the row has no value, which is a different case from storing
        // an empty string.
        if (stored) {
            preferences().setString(storage_keys::appLocale, *stored);
        }
        const LocaleStorage storage(preferences(), [system] { return QLocale(system); });
        QCOMPARE(AppLocales::languageCode(storage.read()), expected);
        // Reading must not write: an absent value stays absent, and "fr" is not replaced by the
        // language it resolved to.
        QCOMPARE(preferences().getString(storage_keys::appLocale), stored);
    }

    void bootstrapSetsTheInitialLanguage()
    {
        // Holds only while nothing in this process has called load(). Qt Test runs the slots in
        // the order of their declaration, and the tests above construct a LocaleStorage without
        // loading it.
        QCOMPARE(LocaleBootstrap::initial(), AppLocales::english());
        preferences().setString(storage_keys::appLocale, QStringLiteral("ru"));
        LocaleBootstrap::load(LocaleStorage(preferences()));
        QCOMPARE(AppLocales::languageCode(LocaleBootstrap::initial()), QStringLiteral("ru"));
    }

    void notifierChangesAndStoresSupportedLanguagesOnly()
    {
        preferences().setString(storage_keys::appLocale, QStringLiteral("zh"));
        // Comes before the first read of localeProvider, since the notifier takes its first state
        // from the loaded language.
        LocaleBootstrap::load(LocaleStorage(preferences()));

        ProviderContainer container;
        container.overrideWithValue(preferenceStoreProvider,
                                    static_cast<PreferenceStore*>(&preferences()));
        LocaleNotifier& locale = container.read(localeProvider);
        QCOMPARE(AppLocales::languageCode(locale.state()), QStringLiteral("zh"));
        QSignalSpy changes(&locale, &LocaleNotifier::changed);

        // The state keeps the full locale with its region, while the store receives the bare
        // language code: "ru_UA" is held, "ru" is written.
        locale.setLocale(QLocale(QStringLiteral("ru_UA")));
        QCOMPARE(locale.state(), QLocale(QStringLiteral("ru_UA")));
        QCOMPARE(changes.count(), 1);
        QCOMPARE(preferences().getString(storage_keys::appLocale), QStringLiteral("ru"));

        // An unsupported language is ignored as a whole: no new state, no signal and no write,
        // rather than a switch to English.
        locale.setLocale(QLocale(QStringLiteral("de_DE")));
        QCOMPARE(locale.state(), QLocale(QStringLiteral("ru_UA")));
        QCOMPARE(changes.count(), 1);
        QCOMPARE(preferences().getString(storage_keys::appLocale), QStringLiteral("ru"));

        // The choice outlives the run: the next start reads it before the first frame.
        LocaleBootstrap::load(LocaleStorage(m_preferences->reopen()));
        QCOMPARE(AppLocales::languageCode(LocaleBootstrap::initial()), QStringLiteral("ru"));
    }
};

QTEST_GUILESS_MAIN(LocaleTest)
#include "tst_locale.moc"
