/*
 * Connects the translate page to the shared translate tool and the locale, while the typed text
 * and the copy confirmation live here. Once attached to a container, it passes changes of both
 * providers on as changed(), and the getters read the tool afresh instead of keeping copies. Until
 * then they answer with defaults such as "zh" or an empty text. Actions call the tool, and their
 * outcome comes back through its state.
 */
#include "features/translate/presentation/pages/translate_page_state.h"

#include "app_engine.h"
#include "core/l10n/app_locales.h"
#include "core/l10n/app_localizations.h"
#include "core/l10n/locale_notifier.h"
#include "core/logger/app_logger.h"
#include "features/translate/providers/translate_tool_notifier.h"

#include <QClipboard>
#include <QGuiApplication>

TranslatePageState::TranslatePageState(QObject* parent)
    : QObject(parent)
{
    // Fires once per copy; starting it again while it runs begins the full interval anew.
    m_copiedTimer.setSingleShot(true);
    m_copiedTimer.setInterval(kCopiedMs);
    connect(&m_copiedTimer, &QTimer::timeout, this, [this] {
        m_copied = false;
        Q_EMIT changed();
    });
}

TranslatePageState::~TranslatePageState() = default;

void TranslatePageState::componentComplete()
{
    if (AppEngine* engine = AppEngine::of(this)) {
        attach(engine->container());
    }
}

void TranslatePageState::attach(ProviderContainer& container)
{
    // Set before listening, so that getters called from a change handler already find the
    // container.
    m_container = &container;
    m_tool = container.listen(translateToolProvider, [this] { Q_EMIT changed(); });
    m_locale = container.listen(localeProvider, [this] { Q_EMIT changed(); });
    // Bindings evaluated before attaching hold the defaults; this makes them read the real values.
    Q_EMIT changed();
}

TranslateToolNotifier* TranslatePageState::tool() const
{
    return m_container ? &m_container->read(translateToolProvider) : nullptr;
}

const AppLocalizations& TranslatePageState::texts() const
{
    return lookupAppLocalizations(m_container ? m_container->read(localeProvider).state()
                                              : AppLocales::english());
}

void TranslatePageState::setInputText(const QString& text)
{
    // Stopping on equal text ends the echo when a bound text field writes back what it was just
    // given.
    if (text == m_inputText) {
        return;
    }
    m_inputText = text;
    Q_EMIT inputChanged();
    Q_EMIT changed();
}

bool TranslatePageState::overLimit() const
{
    // Counts the raw text, blanks included: 499 letters and two trailing spaces make 501 and are
    // over the limit of 500.
    return m_inputText.size() > TranslateToolNotifier::kMaxInputLength;
}

int TranslatePageState::maxLength() const
{
    return TranslateToolNotifier::kMaxInputLength;
}

bool TranslatePageState::canTranslate() const
{
    return !isTranslating() && !overLimit() && !m_inputText.trimmed().isEmpty();
}

bool TranslatePageState::isTranslating() const
{
    return tool() && tool()->state().isTranslating();
}

QString TranslatePageState::targetLanguageCode() const
{
    // The same language that a fresh tool state starts with.
    return tool() ? tool()->state().targetLanguageCode() : QStringLiteral("zh");
}

QString TranslatePageState::languageLabel(const QString& code) const
{
    // Chinese and English carry their own names in every locale, and only Russian is looked up. A
    // code other than these three is labelled English.
    if (code == u"zh") {
        return QStringLiteral("中文");
    }
    if (code == u"ru") {
        return texts().text(QStringLiteral("translateRussian"));
    }
    return QStringLiteral("English");
}

QString TranslatePageState::targetLanguageLabel() const
{
    return languageLabel(targetLanguageCode());
}

QVariantList TranslatePageState::languageOptions() const
{
    QVariantList options;
    for (const QString& code : {QStringLiteral("zh"), QStringLiteral("en"), QStringLiteral("ru")}) {
        options.append(QVariantMap{{QStringLiteral("value"), code},
                                   {QStringLiteral("label"), languageLabel(code)}});
    }
    return options;
}

bool TranslatePageState::hasResult() const
{
    // An error hides the result, so the page shows one or the other.
    return tool() && tool()->state().hasResult() && !tool()->state().errorKey();
}

QString TranslatePageState::resultText() const
{
    return tool() ? tool()->state().resultTextOrEmpty() : QString();
}

bool TranslatePageState::hasClarification() const
{
    return tool() && tool()->state().hasClarification() && !tool()->state().errorKey();
}

QString TranslatePageState::clarificationText() const
{
    return tool() ? tool()->state().clarificationTextOrEmpty() : QString();
}

QString TranslatePageState::errorText() const
{
    if (!tool() || !tool()->state().errorKey()) {
        return {};
    }
    // The tool stores only a message key; resolving it here lets the text follow a change of
    // locale.
    return texts().errorMessage(*tool()->state().errorKey());
}

void TranslatePageState::endCopied()
{
    // Stopped first, so that a pending time-out cannot end the confirmation of a later copy early.
    m_copiedTimer.stop();
    if (m_copied) {
        m_copied = false;
        Q_EMIT changed();
    }
}

void TranslatePageState::translate()
{
    endCopied();
    if (m_inputText.trimmed().isEmpty()) {
        Q_EMIT infoToast(texts().text(QStringLiteral("translateEnterText")));
        return;
    }
    // Empty input has already got its toast; input over the limit ends here without one.
    if (!tool() || overLimit()) {
        return;
    }
    // The returned task is dropped: progress, result and errors arrive through the tool's state. A
    // running translation is not checked for, as the tool lets the new one replace it.
    tool()->translate(m_inputText);
}

void TranslatePageState::clear()
{
    endCopied();
    setInputText(QString());
    if (tool()) {
        tool()->clearOutput();
    }
}

void TranslatePageState::copyResult()
{
    if (!tool() || !tool()->state().resultText()) {
        return;
    }
    // The cast gives null under a plain QCoreApplication, which has no clipboard.
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        app->clipboard()->setText(*tool()->state().resultText());
    }
    m_copied = true;
    m_copiedTimer.start();
    Q_EMIT changed();
}

void TranslatePageState::setLanguage(const QString& code)
{
    // The language stays fixed during a run, because the tool reads it both when asking and when
    // picking the answer.
    if (!tool() || isTranslating()) {
        return;
    }
    try {
        // The tool changes its state before storing, so after a failed write the new language
        // still holds for this run.
        tool()->setTargetLanguage(code);
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Translate tool: storing the target language failed"), error);
    }
}

void TranslatePageState::cancel()
{
    if (tool()) {
        tool()->cancel();
    }
}
