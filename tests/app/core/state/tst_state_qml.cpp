/*
 * Holds one notifier, taken from the engine's container, in a QML probe and checks that changes
 * flow both ways: a rename from C++ shows in the probe's bound properties, and a rename called on
 * the probe shows in the notifier's state.
 */
#include "app_engine.h"
#include "core/state/provider_container.h"
#include "profile_notifier.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QtTest>

#include <memory>

class TstStateQml : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void bindingFollowsNotifierState();
};

void TstStateQml::bindingFollowsNotifierState()
{
    AppEngine engine;
    ProfileNotifier& profile = engine.container().read(profileProvider());
    QQmlComponent component(&engine.qmlEngine(),
                            QUrl(QStringLiteral("qrc:/Varmesh/StateTest/StateProbe.qml")));
    // The holder goes in as an initial property, so it is set before the component completes and
    // the bindings start with a real object.
    std::unique_ptr<QObject> probe(component.createWithInitialProperties(
        {{QStringLiteral("holder"), QVariant::fromValue<QObject*>(&profile)}}));
    QVERIFY2(probe, qPrintable(component.errorString()));
    QCOMPARE(probe->property("boundName").toString(), QStringLiteral("Ann"));
    QCOMPARE(probe->property("boundUnread").toInt(), 2);
    QCOMPARE(probe->property("pageTitle").toString(), QStringLiteral("Ann (2)"));

    profile.rename(QStringLiteral("Бо"));
    QCOMPARE(probe->property("boundName").toString(), QStringLiteral("Бо"));
    QCOMPARE(probe->property("pageTitle").toString(), QStringLiteral("Бо (2)"));

    // A QML function with untyped parameters takes each of them as QVariant, so the argument must
    // be passed as one.
    QMetaObject::invokeMethod(probe.get(), "rename", Q_ARG(QVariant, QStringLiteral("安")));
    QCOMPARE(profile.state().name, QStringLiteral("安"));
    QCOMPARE(probe->property("boundName").toString(), QStringLiteral("安"));
    QCOMPARE(probe->property("pageTitle").toString(), QStringLiteral("安 (2)"));
}

QTEST_MAIN(TstStateQml)
#include "tst_state_qml.moc"
