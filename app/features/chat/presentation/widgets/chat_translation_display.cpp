/*
 * Computes on demand what a bubble shows, from the inputs, the parsed translation and three chat
 * settings; no output is stored. Setters and readSettings compare before they write, then emit the
 * one signal that QML reads the outputs again on. With a page, the settings come through
 * followChat and readSettings; without a chat, through their setters. Outputs for received
 * messages build on hasTranslation, streaming and action, those for own messages on iconState and
 * the visible outgoing translations, so a change in one of these shifts several outputs together.
 */
#include "chat_translation_display.h"

#include "features/chat/presentation/pages/chat_page_state.h"
#include "features/chat/providers/chat_notifier.h"

#include <QMetaEnum>

namespace {

// The one error key that actionTextKey passes on as it is; other errors share a general text.
const QString kPendingKey = QStringLiteral("errorTranslationResultPending");

std::optional<QString> optionalText(const QVariantMap& map, const QString& key)
{
    const QVariant value = map.value(key);
    // A missing key or a value of another type means no text, while an empty string remains a text
    // that is set.
    if (value.typeId() != QMetaType::QString) {
        return std::nullopt;
    }
    return value.toString();
}

} // namespace

ChatTranslationDisplay::ChatTranslationDisplay(QObject* parent)
    : QObject(parent)
{}

MessageTranslation ChatTranslationDisplay::fromVariant(const QVariantMap& value)
{
    MessageTranslation translation;
    bool known = false;
    const int status = QMetaEnum::fromType<MessageTranslationStatus>().keyToValue(
        value.value(QStringLiteral("status")).toString().toLatin1().constData(), &known);
    if (!known) {
        // An unknown or missing status discards the whole map, even if it carries texts.
        return translation;
    }
    translation.status = static_cast<MessageTranslationStatus>(status);
    translation.translatedText = optionalText(value, QStringLiteral("translatedText"));
    translation.errorKey = optionalText(value, QStringLiteral("errorKey"));
    translation.detectedLang = optionalText(value, QStringLiteral("detectedLang"));
    const QVariantMap languages = value.value(QStringLiteral("translations")).toMap();
    for (auto it = languages.cbegin(); it != languages.cend(); ++it) {
        const QVariantMap entry = it.value().toMap();
        LanguageTranslation language;
        language.text = entry.value(QStringLiteral("text")).toString();
        language.isPrimary = entry.value(QStringLiteral("is_primary")).toBool();
        const QVariant confidence = entry.value(QStringLiteral("confidence"));
        // Without a confidence entry the field keeps its default, so "not given" is not turned
        // into zero.
        if (confidence.isValid()) {
            language.confidence = confidence.toDouble();
        }
        translation.translations.insert(it.key(), language);
    }
    return translation;
}

// Defined here rather than in the header because only this file's setters use it. Writing an equal
// value emits nothing, which spares the bindings a needless round.
template <typename T> void ChatTranslationDisplay::assign(T& field, const T& value)
{
    if (field != value) {
        field = value;
        Q_EMIT changed();
    }
}

void ChatTranslationDisplay::setPage(ChatPageState* page)
{
    if (m_page == page) {
        return;
    }
    if (m_page) {
        disconnect(m_page, nullptr, this, nullptr);
    }
    m_page = page;
    if (m_page) {
        connect(m_page, &ChatPageState::ready, this, &ChatTranslationDisplay::followChat);
    }
    followChat();
}

void ChatTranslationDisplay::followChat()
{
    ChatNotifier* chat = m_page ? m_page->chat() : nullptr;
    // A live connection to the same chat needs no work. A lost one is made again, and the old one
    // is cut first so that a former chat can no longer reach readSettings.
    if (chat == m_chat && m_chatConnection) {
        return;
    }
    QObject::disconnect(m_chatConnection);
    m_chat = chat;
    if (m_chat) {
        // Every change of the chat passes here; only the three settings concern the display.
        m_chatConnection =
            connect(m_chat, &ChatNotifier::changed, this, &ChatTranslationDisplay::readSettings);
    }
    readSettings();
}

void ChatTranslationDisplay::readSettings()
{
    // When the chat goes away the last settings stay in force until a setter writes others.
    if (!m_chat) {
        return;
    }
    const ChatState& state = m_chat->state();
    // Without this comparison each change of the chat would make QML read all the outputs again.
    if (state.showOriginal == m_showOriginal && state.sessionAutoTranslate == m_autoTranslate &&
        state.targetLanguage == m_targetLanguage) {
        return;
    }
    m_showOriginal = state.showOriginal;
    m_autoTranslate = state.sessionAutoTranslate;
    m_targetLanguage = state.targetLanguage;
    Q_EMIT changed();
}

void ChatTranslationDisplay::setText(const QString& text)
{
    assign(m_text, text);
}

void ChatTranslationDisplay::setIsSelf(bool isSelf)
{
    assign(m_isSelf, isSelf);
}

void ChatTranslationDisplay::setTranslation(const QVariantMap& translation)
{
    // Compares the raw map, so an equal translation handed over again is not parsed a second time.
    if (m_translationValue == translation) {
        return;
    }
    m_translationValue = translation;
    m_translation = fromVariant(translation);
    Q_EMIT changed();
}

void ChatTranslationDisplay::setExpanded(bool expanded)
{
    assign(m_expanded, expanded);
}

void ChatTranslationDisplay::setCanTranslate(bool can)
{
    assign(m_canTranslate, can);
}

void ChatTranslationDisplay::setManualAction(bool manual)
{
    assign(m_manualAction, manual);
}

void ChatTranslationDisplay::setCanToggle(bool can)
{
    assign(m_canToggle, can);
}

void ChatTranslationDisplay::setShowOriginal(bool show)
{
    // While a chat is followed its settings win: the written value is dropped, not kept for later.
    // The next two setters do the same.
    if (!m_chat) {
        assign(m_showOriginal, show);
    }
}

void ChatTranslationDisplay::setAutoTranslate(bool on)
{
    if (!m_chat) {
        assign(m_autoTranslate, on);
    }
}

void ChatTranslationDisplay::setTargetLanguage(const QString& language)
{
    if (!m_chat) {
        assign(m_targetLanguage, language);
    }
}

// The holder keeps a translation under way as `loading` (or `pending` while it waits to ask
// again), with the text received so far as its translated text.
bool ChatTranslationDisplay::running() const
{
    return m_translation.status == MessageTranslationStatus::loading ||
           m_translation.status == MessageTranslationStatus::pending;
}

QString ChatTranslationDisplay::streamedText() const
{
    // Text of nothing but spaces counts as nothing received, so it does not start the streaming
    // display.
    return running() ? m_translation.translatedText.value_or(QString()).trimmed() : QString();
}

QString ChatTranslationDisplay::iconState() const
{
    // A received message has an icon only as a switch for its expansion, so it needs both a
    // translation and a place that allows flipping.
    if (!m_isSelf) {
        if (!hasTranslation() || !m_canToggle) {
            return {};
        }
        return m_expanded ? QStringLiteral("expanded") : QStringLiteral("ready");
    }
    // The order matters for an own message: an error, then a running translation, hides the ready
    // or expanded icon even if some translations are already visible.
    if (m_translation.status == MessageTranslationStatus::error) {
        return QStringLiteral("error");
    }
    if (running()) {
        return QStringLiteral("loading");
    }
    if (m_translation.hasVisibleOutgoingTranslation(m_text, m_translation.detectedLang)) {
        return m_expanded ? QStringLiteral("expanded") : QStringLiteral("ready");
    }
    // A skipped translation offers no manual start, and neither does a chat that translates by
    // itself.
    if (m_translation.status != MessageTranslationStatus::skipped && m_canTranslate &&
        !m_autoTranslate) {
        return QStringLiteral("manual");
    }
    return {};
}

bool ChatTranslationDisplay::originalShown() const
{
    // Own text counts as shown even when empty; an empty received text does not.
    if (m_isSelf || m_text.isEmpty()) {
        return m_isSelf;
    }
    if (hasTranslation() || streaming()) {
        // Collapsing brings a hidden original back, so the bubble is not left blank. With
        // showOriginal false and a finished translation, expanded gives the translation without
        // original or divider, and collapsed gives the original alone.
        return m_showOriginal || !m_expanded;
    }
    return true;
}

bool ChatTranslationDisplay::iconBesideOriginal() const
{
    // This and iconRowShown ask for opposite values of originalShown, so the icon appears in one
    // place at most.
    return !m_isSelf && hasTranslation() && originalShown() && !iconState().isEmpty();
}

bool ChatTranslationDisplay::iconRowShown() const
{
    return !m_isSelf && hasTranslation() && !originalShown() && !iconState().isEmpty();
}

bool ChatTranslationDisplay::dividerShown() const
{
    if (m_isSelf) {
        return false;
    }
    if (hasTranslation() || streaming()) {
        // With the original hidden there is nothing above the translation to divide it from.
        return originalShown() && (m_expanded || !action().isEmpty());
    }
    // Without a translation the line parts the original from the action below it.
    return !action().isEmpty();
}

bool ChatTranslationDisplay::translationShown() const
{
    return !m_isSelf && ((hasTranslation() && m_expanded) || streaming());
}

QString ChatTranslationDisplay::translatedText() const
{
    // Streamed text comes first, then a non-empty text in the target language, then the general
    // translated text.
    if (streaming()) {
        return streamedText();
    }
    if (!hasTranslation()) {
        return {};
    }
    if (const std::optional<QString> text =
            m_translation.getTranslationForLanguage(m_targetLanguage);
        text && !text->isEmpty()) {
        return *text;
    }
    return m_translation.translatedText.value_or(QString());
}

// Only into an expanded place: a collapsed translation shows none of its text when it ends.
bool ChatTranslationDisplay::streaming() const
{
    return !m_isSelf && m_expanded && !streamedText().isEmpty();
}

QString ChatTranslationDisplay::action() const
{
    // A translation, once there, replaces the action, even when the status is an error.
    if (m_isSelf || hasTranslation()) {
        return {};
    }
    const MessageTranslationStatus status = m_translation.status;
    const bool manual = m_manualAction && m_canTranslate && !m_autoTranslate;
    // Progress and failure show wherever the message stands; only the offer to translate depends
    // on the manual settings.
    if (!running() && status != MessageTranslationStatus::error && !manual) {
        return {};
    }
    switch (status) {
    case MessageTranslationStatus::loading:
    case MessageTranslationStatus::pending:
        return QStringLiteral("translating");
    case MessageTranslationStatus::error:
        return QStringLiteral("error");
    case MessageTranslationStatus::skipped:
        // Reached when the manual link is allowed, yet a skipped message still gets none.
        return {};
    default:
        return m_canTranslate ? QStringLiteral("translate") : QString();
    }
}

QString ChatTranslationDisplay::actionTextKey() const
{
    const QString current = action();
    if (current == u"translating") {
        return QStringLiteral("chatDisplayTranslating");
    }
    if (current == u"error") {
        // An error without a key does not match here and gets the general text.
        return m_translation.errorKey == kPendingKey
                   ? kPendingKey
                   : QStringLiteral("chatDisplayTranslationFailed");
    }
    if (current == u"translate") {
        return QStringLiteral("chatDisplayTranslate");
    }
    return {};
}

bool ChatTranslationDisplay::actionTappable() const
{
    const QString current = action();
    // A failure also shows where translating is not offered, but cannot be tapped there; a running
    // translation takes no tap.
    return m_canTranslate && (current == u"error" || current == u"translate");
}

bool ChatTranslationDisplay::resultShown() const
{
    // An empty icon state means there is nothing to open, so the expanded flag alone does not show
    // the bubble.
    if (!m_isSelf || iconState().isEmpty() || !m_expanded) {
        return false;
    }
    // Translations that are visible stay in the bubble after an error; a merely manual state has
    // nothing to show.
    return running() ||
           m_translation.hasVisibleOutgoingTranslation(m_text, m_translation.detectedLang);
}

QVariantList ChatTranslationDisplay::resultLines() const
{
    QVariantList lines;
    if (!m_isSelf) {
        return lines;
    }
    for (const auto& [language, translation] :
         m_translation.visibleOutgoingTranslations(m_text, m_translation.detectedLang)) {
        // The tag is the language code in capitals, such as "EN" for "en".
        lines.append(QVariantMap{{QStringLiteral("tag"), language.toUpper()},
                                 {QStringLiteral("text"), translation.text}});
    }
    return lines;
}

bool ChatTranslationDisplay::resultLoading() const
{
    // Ends with the first visible translation, even while others are still running; the lines then
    // take the row's place.
    return m_isSelf && running() &&
           !m_translation.hasVisibleOutgoingTranslation(m_text, m_translation.detectedLang);
}

QString ChatTranslationDisplay::resultStreamText() const
{
    // Tied to resultLoading, so the streamed text does not stand beside finished lines.
    return resultLoading() ? streamedText() : QString();
}
