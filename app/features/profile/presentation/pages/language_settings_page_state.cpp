/*
 * Presents two independent settings: the translation defaults held by the settings notifier and
 * the interface language held by the locale notifier. It stores neither; the getters read the
 * notifiers' current state, and a change in either one fires the single changed() signal so that
 * QML reads again. Translation changes go through updateTranslationSetting(), which handles the
 * busy state and failures in one place, while the interface language is set directly.
 */
#include "features/profile/presentation/pages/language_settings_page_state.h"

#include "app_engine.h"
#include "core/l10n/app_locales.h"
#include "core/l10n/app_localizations.h"
#include "core/l10n/locale_notifier.h"
#include "features/translation/providers/profile_settings_notifier.h"

#include <QPointer>

namespace {

// One drop-down entry: `value` is the code handed back to a setter and `label` the text shown.
QVariantMap option(const QString& value, const QString& label)
{
    return QVariantMap{{QStringLiteral("value"), value}, {QStringLiteral("label"), label}};
}

} // namespace

LanguageSettingsPageState::LanguageSettingsPageState(QObject* parent)
    : QObject(parent)
{}

LanguageSettingsPageState::~LanguageSettingsPageState() = default;

void LanguageSettingsPageState::componentComplete()
{
    if (AppEngine* engine = AppEngine::of(this)) {
        attach(engine->container());
    }
}

void LanguageSettingsPageState::attach(ProviderContainer& container)
{
    m_container = &container;
    // Both sources lead to the same signal, because some labels depend on the target language and
    // on the interface language together.
    m_settings = container.listen(profileSettingsProvider, [this] { Q_EMIT changed(); });
    m_locale = container.listen(localeProvider, [this] { Q_EMIT changed(); });
    // QML may have read the fallback values before the container was there, so it is told to read
    // again.
    Q_EMIT changed();
}

const AppLocalizations& LanguageSettingsPageState::texts() const
{
    return lookupAppLocalizations(m_container ? m_container->read(localeProvider).state()
                                              : AppLocales::english());
}

// Until a container is attached the getters answer with fixed defaults: both switches on, target
// "zh", and not saving.
bool LanguageSettingsPageState::autoTranslate() const
{
    return m_container ? m_container->read(profileSettingsProvider).state().autoTranslate : true;
}

bool LanguageSettingsPageState::showOriginalComparison() const
{
    return m_container ? m_container->read(profileSettingsProvider).state().showOriginalComparison
                       : true;
}

QString LanguageSettingsPageState::targetLanguageCode() const
{
    return m_container ? m_container->read(profileSettingsProvider).state().targetLanguageCode
                       : QStringLiteral("zh");
}

bool LanguageSettingsPageState::saving() const
{
    return m_container && m_container->read(profileSettingsProvider).state().saving;
}

// Russian is named in the interface language while the other two names are fixed. A code outside
// the three, such as "de", is labelled "English".
QString LanguageSettingsPageState::languageLabel(const QString& code) const
{
    if (code == QLatin1String("zh")) {
        return QStringLiteral("中文");
    }
    if (code == QLatin1String("ru")) {
        return texts().text(QStringLiteral("languageSettingsRussian"));
    }
    return QStringLiteral("English");
}

QString LanguageSettingsPageState::targetLanguageLabel() const
{
    return languageLabel(targetLanguageCode());
}

// The Russian label follows the interface language, so this list has to be read again after a
// locale change.
QVariantList LanguageSettingsPageState::targetLanguageOptions() const
{
    return {option(QStringLiteral("zh"), QStringLiteral("中文")),
            option(QStringLiteral("en"), QStringLiteral("English")),
            option(QStringLiteral("ru"), languageLabel(QStringLiteral("ru")))};
}

// Taken from the texts in use and not from the locale state, so the page reports the language it
// is really shown in.
QString LanguageSettingsPageState::interfaceLanguageCode() const
{
    return texts().languageCode();
}

// Each language is named in itself here, unlike languageLabel(), so users can find their own
// language whatever the interface currently shows.
QString LanguageSettingsPageState::interfaceLanguageLabel() const
{
    const QString code = interfaceLanguageCode();
    if (code == QLatin1String("zh")) {
        return QStringLiteral("中文");
    }
    if (code == QLatin1String("ru")) {
        return QStringLiteral("Русский");
    }
    return QStringLiteral("English");
}

// These labels do not depend on the locale, which is what lets the property be CONSTANT.
QVariantList LanguageSettingsPageState::interfaceLanguageOptions() const
{
    return {option(QStringLiteral("zh"), QStringLiteral("中文")),
            option(QStringLiteral("en"), QStringLiteral("English")),
            option(QStringLiteral("ru"), QStringLiteral("Русский"))};
}

void LanguageSettingsPageState::setAutoTranslate(bool enabled)
{
    updateTranslationSetting([enabled](ProfileSettingsNotifier& settings) {
        return settings.setAutoTranslate(enabled);
    });
}

void LanguageSettingsPageState::setTargetLanguage(const QString& code)
{
    // `code` is captured by value, so the action owns its text and does not depend on the caller's
    // string during the request.
    updateTranslationSetting(
        [code](ProfileSettingsNotifier& settings) { return settings.setTargetLanguage(code); });
}

void LanguageSettingsPageState::setShowOriginalComparison(bool enabled)
{
    updateTranslationSetting([enabled](ProfileSettingsNotifier& settings) {
        return settings.setShowOriginalComparison(enabled);
    });
}

void LanguageSettingsPageState::setInterfaceLanguage(const QString& code)
{
    if (!m_container) {
        return;
    }
    // Only the three offered languages get through: "ru" stays "ru", while "de" or an empty code
    // becomes "en".
    const QString language =
        code == QLatin1String("zh") || code == QLatin1String("ru") ? code : QStringLiteral("en");
    m_container->read(localeProvider).setLocale(AppLocales::fromLanguageCode(language));
}

// Runs one setter of the settings notifier. `action` is taken by value, so the callable and its
// captures live in the coroutine frame until the awaited task ends.
QCoro::Task<void> LanguageSettingsPageState::updateTranslationSetting(
    std::function<QCoro::Task<void>(ProfileSettingsNotifier&)> action)
{
    QPointer self(this);
    // A change requested while another is being saved is dropped, not queued, so the user has to
    // repeat it.
    if (!m_container || saving()) {
        co_return;
    }
    ProfileSettingsNotifier& settings = m_container->read(profileSettingsProvider);
    bool failed = false;
    try {
        co_await action(settings);
    } catch (const std::exception&) {
        // The exception must stop here, because the setters drop the returned task and nobody
        // would receive it.
        failed = true;
    }
    // Success needs no signal from here, since the settings listener reports state changes. If the
    // page has closed meanwhile, the failure passes without a message.
    if (failed && self) {
        Q_EMIT toastError(texts().errorMessage(QStringLiteral("errorRequestFailed")));
    }
}
