/*
 * Compiles a small QML object whose properties bind to AppTexts, then changes the language from
 * C++ and reads the properties again. The start language comes from LocaleBootstrap, and later
 * changes go through the notifier in the engine's container. The same object is kept throughout,
 * so new values can come only from its bindings being evaluated again.
 */
#include "app_engine.h"
#include "core/l10n/locale_bootstrap.h"
#include "core/l10n/locale_notifier.h"
#include "core/l10n/locale_storage.h"
#include "core/state/provider_container.h"
#include "core/storage/platform_store_providers.h"
#include "support/temp_preference_store.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QTest>

// The QML side of the texts: bindings follow the language holder.
class AppTextsQmlTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void bindingsFollowTheLanguage()
    {
        // Declared before the engine, whose container receives a raw pointer to this store, so
        // that the store is destroyed after it.
        TempPreferenceStore preferences;
        // Must precede the creation of the object, whose first evaluation is expected to see
        // English already. The lambda stands in for the system language, so the machine's own
        // setting plays no part.
        LocaleBootstrap::load(
            LocaleStorage(preferences.store(), [] { return QLocale(QLocale::English); }));
        AppEngine engine;
        // Replaces the store before any language change, because setLocale also writes the choice
        // to it.
        engine.container().overrideWithValue(preferenceStoreProvider,
                                             static_cast<PreferenceStore*>(&preferences.store()));

        QQmlComponent component(&engine.qmlEngine());
        component.setData(
            "import QtQml\n"
            "import Varmesh.L10n\n"
            "QtObject {\n"
            "    property string language: AppTexts.language\n"
            "    property string expired: AppTexts.texts.errorMessage(\"errorUnauthorized\")\n"
            "    property string code: AppTexts.texts.errorMessage(\"SOME_CODE\")\n"
            "}\n",
            QUrl(QStringLiteral("qrc:/test/Texts.qml")));
        std::unique_ptr<QObject> object(component.create());
        QVERIFY2(object, qPrintable(component.errorString()));
        QCOMPARE(object->property("language").toString(), QStringLiteral("en"));
        QCOMPARE(object->property("expired").toString(),
                 QStringLiteral("Session expired. Please sign in again"));

        engine.container().read(localeProvider).setLocale(QLocale(QStringLiteral("ru_RU")));
        QCOMPARE(object->property("language").toString(), QStringLiteral("ru"));
        QCOMPARE(object->property("expired").toString(),
                 QStringLiteral("Сессия истекла. Войдите снова"));
        // A code without a text stays as it is in the new language too.
        QCOMPARE(object->property("code").toString(), QStringLiteral("SOME_CODE"));

        engine.container().read(localeProvider).setLocale(QLocale(QStringLiteral("zh_CN")));
        QCOMPARE(object->property("expired").toString(), QStringLiteral("登录已过期，请重新登录"));
    }
};

QTEST_MAIN(AppTextsQmlTest)
#include "tst_app_texts_qml.moc"
