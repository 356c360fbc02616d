/*
 * Drives the language settings page through its page state or by clicks, and reads the outcome
 * back from the page, the settings holder, the local JSON copy and the backend. Before each test
 * init starts a server, builds an engine with replaced stores and services, signs in and only then
 * creates the page in a window. The overrides have to be in place before the providers are first
 * read. A change is shown at once, then sent, and the local copy is written apart from that, so
 * the tests can break the server or the copy separately. The preference and secret stores belong
 * to the test object and are not recreated between tests.
 */
#include "app/core/logger/captured_log.h"
#include "app/core/network/api_base_url.h"
#include "app/core/network/fake_package_info.h"
#include "app/features/auth/recording_im_link.h"
#include "app_engine.h"
#include "core/config/package_info_provider.h"
#include "core/l10n/locale_notifier.h"
#include "core/storage/platform_store_providers.h"
#include "features/auth/providers/auth_notifier.h"
#include "features/chat/data/chat_translation_prefs_storage.h"
#include "features/chat/models/peer_translation_preference_sync_message.h"
#include "features/chat/providers/active_chat_notifier.h"
#include "features/im/data/im_sdk_providers.h"
#include "features/profile/presentation/pages/language_settings_page_state.h"
#include "features/translation/data/translation_global_prefs_storage.h"
#include "features/translation/providers/profile_settings_notifier.h"
#include "im/fake_im_sdk.h"
#include "localserver/testing/test_client.h"
#include "localserver/testing/test_server.h"
#include "support/breakable_preference_store.h"
#include "support/in_memory_secure_store.h"
#include "support/qml_host.h"
#include "support/temp_preference_store.h"
#include "support/wait_for_task.h"

#include <QJsonDocument>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

namespace {

const QString kEmilyPhone = QStringLiteral("+12025550123");
// The copy is kept per user: the key ends in the id of the user that init signs in.
const QString kEmilyPrefsKey = QStringLiteral("translation_global_prefs_u1000003");

} // namespace

// The language settings page, loaded offscreen with the real session and settings holders,
// signed in as a demo user of the local server.
class LanguageSettingsPageTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<localserver::TestServer> m_server;
    TempPreferenceStore m_preferences;
    // Wraps the store in m_preferences but is given only to the storage of the translation
    // settings. A test can thus make that one write fail while other preference writes still work.
    std::unique_ptr<BreakablePreferenceStore> m_prefsCopyStore;
    InMemorySecureStore m_secrets;
    FakePackageInfo m_packageInfo{QStringLiteral("1.0.0"), QStringLiteral("1")};
    RecordingImLink m_imLink;
    // The IM service as the chat engine reaches it, to see what the partner is told.
    std::unique_ptr<im::FakeImSdk> m_im;
    std::unique_ptr<AppEngine> m_engine;
    std::unique_ptr<QQuickWindow> m_window;
    std::unique_ptr<QQuickItem> m_page;

    AuthNotifier& auth() { return m_engine->container().read(authProvider); }
    ProfileSettingsState settings()
    {
        // Returns a copy of the state as it is now, so a test has to call this again after a
        // change.
        return m_engine->container().read(profileSettingsProvider).state();
    }
    LanguageSettingsPageState& pageState()
    {
        // The cast result is dereferenced unchecked, so this may be called only after init has
        // created the page.
        return *qobject_cast<LanguageSettingsPageState*>(
            m_page->property("pageState").value<QObject*>());
    }

    // The local copy of the settings, as JSON.
    QJsonObject storedCopy()
    {
        // A missing key becomes an empty string, which parses to no document and gives an empty
        // object. A comparison then fails with a clear difference and nothing crashes.
        return QJsonDocument::fromJson(
                   m_preferences.store().getString(kEmilyPrefsKey).value_or(QString()).toUtf8())
            .object();
    }

    // What the backend holds now, as a fresh sign-in sees it.
    AuthUser backendUser()
    {
        // Signs in with a client of its own, past the engine, so neither the page's state nor the
        // local copy can influence the answer.
        localserver::TestClient client(m_server->baseUrl());
        const QJsonObject data = client
                                     .post("/auth/login", {{"phone", kEmilyPhone},
                                                           {"login_type", "password"},
                                                           {"password", "Varmesh123"}})
                                     .data();
        return AuthUser::fromJson(data.value("user").toObject());
    }

private Q_SLOTS:
    void initTestCase() { CapturedLog::install(); }

    void init()
    {
        // A new server for each test, so a change saved in one data row does not reach the next.
        m_server = std::make_unique<localserver::TestServer>();
        QVERIFY2(m_server->isRunning(), qPrintable(m_server->errorString()));
        // The address is set before the engine exists, so the engine's requests go to this test's
        // server.
        useApiBaseUrl(m_server->baseUrl().toString());
        m_engine = std::make_unique<AppEngine>();
        ProviderContainer& container = m_engine->container();
        // The casts here and below hand over the interface type that the provider holds; without
        // them the template would see the type of the fake.
        container.overrideWithValue(preferenceStoreProvider,
                                    static_cast<PreferenceStore*>(&m_preferences.store()));
        m_prefsCopyStore = std::make_unique<BreakablePreferenceStore>(m_preferences.store());
        container.overrideWith(translationGlobalPrefsStorageProvider, [this](Ref&) {
            return std::make_unique<TranslationGlobalPrefsStorage>(*m_prefsCopyStore);
        });
        container.overrideWithValue(secureStoreProvider, static_cast<SecureStore*>(&m_secrets));
        container.overrideWithValue(packageInfoProvider, static_cast<PackageInfo*>(&m_packageInfo));
        container.overrideWithValue(imSessionLinkProvider, static_cast<ImSessionLink*>(&m_imLink));
        m_im = std::make_unique<im::FakeImSdk>();
        // The same user as the one that logs in below, so what the fake records as sent comes from
        // the signed-in user.
        m_im->signIn(QStringLiteral("u1000003"));
        container.overrideWithValue(imSdkProvider, static_cast<im::ImSdk*>(m_im.get()));
        container.read(localeProvider).setLocale(QLocale(QLocale::English));
        // The first read of the auth holder happens here, after the overrides. Its status has to
        // leave loading before the password login starts.
        QVERIFY(QTest::qWaitFor([this] { return auth().state().status() != AuthStatus::loading; }));
        waitForTask(auth().loginWithPassword(kEmilyPhone, "Varmesh123"));

        m_window = std::make_unique<QQuickWindow>();
        m_window->resize(800, 600);
        m_engine->attachWindow(m_window.get());
        QQmlComponent component(
            &m_engine->qmlEngine(),
            QUrl(QStringLiteral("qrc:/Varmesh/Profile/LanguageSettingsPage.qml")));
        // On a QML error create() gives null, and the next check then prints the component's
        // messages.
        m_page.reset(qobject_cast<QQuickItem*>(component.create()));
        QVERIFY2(m_page, qPrintable(component.errorString()));
        // This sets only the visual parent. m_page stays the owner, so the page has to be deleted
        // before the window.
        m_page->setParentItem(m_window->contentItem());
        m_page->setSize(QSizeF(800, 600));
        m_window->show();
    }

    void cleanup()
    {
        // The order matters: the page goes before its window and engine, and the engine before the
        // IM fake and the copy's store, since it holds plain pointers or references to them. The
        // server may be gone already when a test has stopped it; resetting it again does nothing.
        m_page.reset();
        m_window.reset();
        m_engine.reset();
        m_im.reset();
        m_prefsCopyStore.reset();
        m_server.reset();
    }

    void showsTheUsersSettingsAndKeepsALocalCopy()
    {
        QCOMPARE(pageState().autoTranslate(), true);
        QCOMPARE(pageState().targetLanguageCode(), QStringLiteral("en"));
        QCOMPARE(pageState().targetLanguageLabel(), QStringLiteral("English"));
        QCOMPARE(pageState().interfaceLanguageLabel(), QStringLiteral("English"));
        // The test changes nothing, so the copy has to come from loading the user's settings and
        // not from an edit.
        QCOMPARE(storedCopy(), (QJsonObject{{"autoTranslate", true},
                                            {"targetLanguage", "en"},
                                            {"showOriginalComparison", true}}));
    }

    void changesReachTheBackendAndTheLocalCopy_data()
    {
        QTest::addColumn<QString>("change");
        // Holds all three settings and not just the changed one, so a change that also resets a
        // neighbouring value fails.
        QTest::addColumn<QJsonObject>("copy");
        QTest::newRow("auto-translate off") << "auto"
                                            << QJsonObject{{"autoTranslate", false},
                                                           {"targetLanguage", "en"},
                                                           {"showOriginalComparison", true}};
        QTest::newRow("target language ru") << "target"
                                            << QJsonObject{{"autoTranslate", true},
                                                           {"targetLanguage", "ru"},
                                                           {"showOriginalComparison", true}};
        QTest::newRow("original text hidden") << "original"
                                              << QJsonObject{{"autoTranslate", true},
                                                             {"targetLanguage", "en"},
                                                             {"showOriginalComparison", false}};
    }

    // Checks the same JSON at four points: in the settings holder while the request runs, there
    // again once it has ended, in the local copy, and in the backend.
    void changesReachTheBackendAndTheLocalCopy()
    {
        QFETCH(QString, change);
        QFETCH(QJsonObject, copy);
        if (change == "auto") {
            pageState().setAutoTranslate(false);
        } else if (change == "target") {
            // Given in mixed case with a region on purpose: "RU-ru" has to be reduced to "ru"
            // before it is shown, stored and sent.
            pageState().setTargetLanguage("RU-ru");
        } else {
            pageState().setShowOriginalComparison(false);
        }
        // Shown at once, while it is being sent.
        QVERIFY(pageState().saving());
        QCOMPARE(settings().toPrefs().toJson(), copy);
        QTRY_VERIFY_WITH_TIMEOUT(!pageState().saving(), 10000);
        // Compared a second time because the server's answer must not bring the old value back.
        QCOMPARE(settings().toPrefs().toJson(), copy);
        QCOMPARE(storedCopy(), copy);
        QCOMPARE(TranslationPrefs::fromUser(backendUser()).toJson(), copy);
    }

    // What the partners were told, as (receiver, language).
    QStringList partnerSyncs() const
    {
        QStringList told;
        for (const auto& sent : m_im->state().sent) {
            // Messages that do not parse as a preference sync are skipped. One that does becomes a
            // string such as "u1000002 ru".
            if (const auto sync = parsePeerTranslationPreferenceSyncMessage(sent.message)) {
                told.append(sent.options.receiverUserId + u' ' + sync->targetLanguage);
            }
        }
        return told;
    }

    void aNewTargetLanguageReachesThePartnerInFront_data()
    {
        QTest::addColumn<QString>("inFront");
        QTest::addColumn<QString>("chatLanguage");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QStringList>("told");
        QTest::newRow("one-to-one chat") << "c2c"
                                         << ""
                                         << "ru" << QStringList{"u1000002 ru"};
        // The user picks ru, but the open chat has zh as its own setting, so zh is what the
        // partner is told.
        QTest::newRow("the chat's own language wins") << "c2c"
                                                      << "zh"
                                                      << "ru" << QStringList{"u1000002 zh"};
        // The target language is en from the start, so choosing it again must send nothing.
        QTest::newRow("the language it had") << "c2c"
                                             << ""
                                             << "en" << QStringList{};
        QTest::newRow("work group") << "group"
                                    << ""
                                    << "ru" << QStringList{};
        QTest::newRow("no chat") << ""
                                 << ""
                                 << "ru" << QStringList{};
    }

    // Puts a chat in front, changes the target language through the page and compares all sync
    // messages sent since init. Only a one-to-one chat has a partner to tell; a work group or no
    // chat must give an empty list.
    void aNewTargetLanguageReachesThePartnerInFront()
    {
        QFETCH(QString, inFront);
        QFETCH(QString, chatLanguage);
        QFETCH(QString, chosen);
        QFETCH(QStringList, told);
        ProviderContainer& container = m_engine->container();
        // The chat's own language is stored for the conversation c2c_u1000002 under the signed-in
        // user, before that chat is put in front and before the change is made.
        if (!chatLanguage.isEmpty()) {
            SessionTranslationOverride override;
            override.targetLanguage = chatLanguage;
            container.read(chatTranslationPrefsStorageProvider)
                .saveOverride(QStringLiteral("c2c_u1000002"), override, QStringLiteral("u1000003"));
        }
        if (inFront == u"c2c") {
            container.read(activeChatProvider)
                .setActive(
                    ChatTarget{ChatKind::c2c, QStringLiteral("u1000002"), QStringLiteral("Anna")});
        } else if (inFront == u"group") {
            container.read(activeChatProvider)
                .setActive(
                    ChatTarget{ChatKind::workGroup, QStringLiteral("g1"), QStringLiteral("Team")});
        }
        pageState().setTargetLanguage(chosen);
        QTRY_VERIFY_WITH_TIMEOUT(!pageState().saving(), 10000);
        // An empty list would match at once, before a wrong message had time to go out, so these
        // rows wait first.
        if (told.isEmpty()) {
            QTest::qWait(200);
        }
        QTRY_COMPARE_WITH_TIMEOUT(partnerSyncs(), told, 10000);
    }

    void theSwitchesTakeAClick_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("auto-translate") << "autoTranslateSwitch";
        QTest::newRow("original text") << "showOriginalSwitch";
    }

    void theSwitchesTakeAClick()
    {
        QFETCH(QString, name);
        // The mouse event needs a window that is on screen, so the test waits for it before
        // clicking.
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        auto* control = m_page->findChild<QQuickItem*>(name);
        QVERIFY(control);
        // Both switches start on. This makes the click's effect visible, as the value has to turn
        // to false.
        QVERIFY(control->property("checked").toBool());
        QVERIFY(control->isEnabled());
        clickItem(control);
        QTRY_VERIFY_WITH_TIMEOUT(!control->property("checked").toBool(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!pageState().saving(), 10000);
        // Read from the backend, so it proves that the click was saved and did not just move the
        // switch.
        const TranslationPrefs saved = TranslationPrefs::fromUser(backendUser());
        QCOMPARE(name == "autoTranslateSwitch" ? saved.autoTranslate : saved.showOriginalComparison,
                 false);
    }

    void aRefusedChangeIsUndoneAndSaysSo()
    {
        // Created before the change, so the error signal cannot be missed.
        QSignalSpy errors(&pageState(), &LanguageSettingsPageState::toastError);
        // The sign-in is done, so stopping the server now makes just the coming change fail.
        m_server.reset();
        pageState().setAutoTranslate(false);
        // The new value shows before the request has failed; the checks after the signal prove
        // that it is then turned back.
        QVERIFY(!pageState().autoTranslate());
        QVERIFY(errors.wait(20000));
        QCOMPARE(errors.first().first().toString(),
                 QStringLiteral("Request failed. Please try again later"));
        QVERIFY(pageState().autoTranslate());
        QVERIFY(!pageState().saving());
        // The local copy must still hold the old value, so a refused change does not come back
        // from it later.
        QCOMPARE(storedCopy().value("autoTranslate"), true);
    }

    // The backend accepts the change and only the copy fails. The page must then keep the saved
    // value zh without an error message, while the copy stays at en and the failure goes to the
    // log.
    void aLocalCopyThatCannotBeStoredLeavesTheSavedValueShown()
    {
        QSignalSpy errors(&pageState(), &LanguageSettingsPageState::toastError);
        m_prefsCopyStore->failWrites = true;
        pageState().setTargetLanguage("zh");
        QTRY_VERIFY_WITH_TIMEOUT(!pageState().saving(), 10000);
        QCOMPARE(pageState().targetLanguageCode(), QStringLiteral("zh"));
        QCOMPARE(pageState().targetLanguageLabel(), QStringLiteral("中文"));
        QCOMPARE(errors.size(), 0);
        QCOMPARE(backendUser().translationTargetLanguage, QStringLiteral("zh"));
        QCOMPARE(storedCopy().value("targetLanguage"), QStringLiteral("en"));
        // Calling install() again is how the test gets at the log that has been captured since
        // initTestCase.
        QVERIFY(CapturedLog::install().contains(
            QStringLiteral("Save translation global prefs failed")));
    }

    void interfaceLanguageSwitchesEveryText_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("russian");
        QTest::newRow("zh") << "zh"
                            << "语言与翻译"
                            << "中文"
                            << "俄语";
        QTest::newRow("ru") << "ru"
                            << "Язык и перевод"
                            << "Русский"
                            << "Русский";
        // A language without its own texts falls back to English: with "de" the title and both
        // labels are the English ones.
        QTest::newRow("anything else") << "de"
                                       << "Language & Translation"
                                       << "English"
                                       << "Russian";
    }

    void interfaceLanguageSwitchesEveryText()
    {
        QFETCH(QString, code);
        QFETCH(QString, title);
        QFETCH(QString, label);
        QFETCH(QString, russian);
        // The page starts in English, so the fallback row would pass without any change. Going to
        // Russian first means that the texts really have to switch back.
        if (code == "de") {
            pageState().setInterfaceLanguage("ru");
        }
        pageState().setInterfaceLanguage(code);
        QTRY_COMPARE(m_page->findChild<QQuickItem*>("title")->property("text").toString(), title);
        QCOMPARE(pageState().interfaceLanguageLabel(), label);
        // The last target language offered is Russian, and its name must follow the interface
        // language too, for example "俄语" in Chinese.
        QCOMPARE(pageState().targetLanguageOptions().last().toMap().value("label").toString(),
                 russian);
    }
};

QTEST_MAIN(LanguageSettingsPageTest)
#include "tst_language_settings_page.moc"
