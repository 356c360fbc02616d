/*
 * Gives QML the text object of the current language and signals when that object changes. create
 * finds the engine's provider container, and the constructor reads the locale once and then
 * listens for changes.
 */
#include "core/l10n/app_texts.h"

#include "core/l10n/locale_notifier.h"
#include "core/logger/app_logger.h"
#include "core/state/qml_engine_container.h"

#include <QQmlEngine>

AppTexts* AppTexts::create(QQmlEngine* qmlEngine, QJSEngine* jsEngine)
{
    Q_UNUSED(jsEngine);
    ProviderContainer* container = containerOfQmlEngine(qmlEngine);
    if (!container) {
        AppLogger::e(QStringLiteral("AppTexts needs an engine that an AppEngine runs"));
        return nullptr;
    }
    // The engine is the parent and deletes the object; the C++ ownership set next keeps the
    // JavaScript garbage collector from doing so as well.
    auto* texts = new AppTexts(*container, qmlEngine);
    QQmlEngine::setObjectOwnership(texts, QQmlEngine::CppOwnership);
    return texts;
}

AppTexts::AppTexts(ProviderContainer& container, QObject* parent)
    : QObject(parent)
    , m_texts(&lookupAppLocalizations(container.read(localeProvider).state()))
{
    m_localeSubscription = container.listen(localeProvider, [this, &container]() {
        const AppLocalizations* next =
            &lookupAppLocalizations(container.read(localeProvider).state());
        // Locales of the same language share one text object, so going from zh_CN to zh_TW emits
        // nothing.
        if (next != m_texts) {
            m_texts = next;
            Q_EMIT languageChanged();
        }
    });
}

QString AppTexts::language() const
{
    return m_texts->languageCode();
}

QObject* AppTexts::texts() const
{
    // The texts objects are immutable; QML only reads them.
    return const_cast<AppLocalizations*>(m_texts);
}
