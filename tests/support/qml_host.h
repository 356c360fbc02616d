#pragma once

#include "app_engine.h"
#include "support/in_memory_secure_store.h"
#include "support/temp_preference_store.h"

#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QUrl>
#include <QVariantMap>

#include <memory>

// A window with the program's QML engine for tests of views: the real preference store in a
// temporary directory and an in-memory secure store are bound, and components are loaded into
// the window and shown.
class QmlHost {
public:
    explicit QmlHost(QSize size = QSize(400, 560));
    ~QmlHost();

    AppEngine& engine() { return *m_engine; }
    ProviderContainer& container();
    QQuickWindow& window() { return m_window; }
    PreferenceStore& preferences() { return m_preferences.store(); }

    // Creates the component at `url` filling the window; nullptr (with a test warning) when it
    // cannot be created.
    QQuickItem* load(const QUrl& url, const QVariantMap& properties = {});
    // The same for QML source text, such as "import Varmesh.Widgets; AppButton {}".
    QQuickItem* loadQml(const QByteArray& source);
    // Shows the window and waits until it has been drawn once.
    bool show();

private:
    QQuickItem* place(QQmlComponent& component, QObject* created);

    TempPreferenceStore m_preferences;
    InMemorySecureStore m_secrets;
    QQuickWindow m_window;
    std::unique_ptr<AppEngine> m_engine;
    std::vector<std::unique_ptr<QQuickItem>> m_items;
};

// The first descendant of `root` (itself included) with `objectName`, or nullptr.
QQuickItem* findItem(QQuickItem* root, const QString& objectName);
// Every descendant of `root` (itself included) with `objectName`.
QList<QQuickItem*> findItems(QQuickItem* root, const QString& objectName);
// Clicks the centre of `item` in its window.
void clickItem(QQuickItem* item);
