#pragma once

#include "core/l10n/app_localizations.h"
#include "core/state/provider_container.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

// The texts of the current interface language for QML: `AppTexts.texts.text("key")` and
// `AppTexts.texts.errorMessage(key)`. Both properties change with the language, so every
// binding that reads them is evaluated again in the new language. The texts object is typed
// QObject here so the module needs no registration of AppLocalizations; QML calls its methods
// all the same.
class AppTexts final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString language READ language NOTIFY languageChanged)
    Q_PROPERTY(QObject* texts READ texts NOTIFY languageChanged)

public:
    // One instance per engine, owned by the engine and following the engine's language holder.
    // Returns nullptr (and logs why) for an engine that no AppEngine runs.
    static AppTexts* create(QQmlEngine* qmlEngine, QJSEngine* jsEngine);

    QString language() const;
    QObject* texts() const;

Q_SIGNALS:
    void languageChanged();

private:
    AppTexts(ProviderContainer& container, QObject* parent);

    const AppLocalizations* m_texts;
    ProviderSubscription m_localeSubscription;
};
