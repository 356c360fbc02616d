/*
 * Holds the state behind a chat's translation button, partner language chip and settings sheet,
 * and carries the sheet's choices to the chat. follow() tracks the page's current ChatNotifier,
 * and the getters for button and chip read that notifier live, while the sheet edits a private
 * draft that requestOpen() fills. submit() hands the draft to applyTranslationSettings() and races
 * the answer against a timer; whichever comes first ends the apply through endApply(). A run
 * number ties each answer and each time-out to its own apply.
 */
#include "chat_translation_settings_state.h"

#include "chat_display_support.h"
#include "core/logger/app_logger.h"
#include "features/chat/presentation/pages/chat_page_state.h"
#include "features/chat/providers/chat_notifier.h"
#include "features/translation/utils/translation_language.h"

#include <QCoroTask>
#include <QTimer>

#include <exception>

namespace {

const QString kExpand = QStringLiteral("expand");
const QString kCollapse = QStringLiteral("collapse");

} // namespace

ChatTranslationSettingsState::ChatTranslationSettingsState(QObject* parent)
    : QObject(parent)
{}

QString ChatTranslationSettingsState::badgeKeyFor(const QString& language)
{
    if (language == u"zh") {
        return QStringLiteral("chatDisplayBadgeZh");
    }
    if (language == u"ru") {
        return QStringLiteral("chatDisplayBadgeRu");
    }
    return QStringLiteral("chatDisplayBadgeEn");
}

QString ChatTranslationSettingsState::languageKeyFor(const QString& language)
{
    if (language == u"zh") {
        return QStringLiteral("chatDisplayLanguageZh");
    }
    if (language == u"ru") {
        return QStringLiteral("chatDisplayLanguageRu");
    }
    return QStringLiteral("chatDisplayLanguageEn");
}

void ChatTranslationSettingsState::setPage(ChatPageState* page)
{
    if (m_page == page) {
        return;
    }
    if (m_page) {
        // Drops the connections from the old page to this object, so a page that was replaced can
        // no longer open the sheet or trigger follow().
        disconnect(m_page, nullptr, this, nullptr);
    }
    m_page = page;
    if (m_page) {
        connect(m_page, &ChatPageState::ready, this, &ChatTranslationSettingsState::follow);
        connect(m_page, &ChatPageState::translationSettingsRequested, this,
                &ChatTranslationSettingsState::requestOpen);
    }
    // The page may have become ready before the connection was made, so follow() runs once by
    // hand; with a null page it lets go of the old chat.
    follow();
    Q_EMIT pageChanged();
}

void ChatTranslationSettingsState::follow()
{
    ChatNotifier* chat = m_page ? m_page->chat() : nullptr;
    // follow() is itself the slot of ChatNotifier::changed and runs on each change, so the
    // connection is left alone while it still belongs to the same notifier.
    if (chat != m_chat || !m_chatConnection) {
        QObject::disconnect(m_chatConnection);
        m_chat = chat;
        if (m_chat) {
            m_chatConnection = connect(m_chat, &ChatNotifier::changed, this,
                                       &ChatTranslationSettingsState::follow);
        }
    }
    // Every change of the chat passes here; only the button's and the chip's inputs count.
    const QString shown = m_chat ? QString::number(m_chat->state().sessionAutoTranslate) +
                                       m_chat->state().targetLanguage + u'|' +
                                       m_chat->state().peerTargetLanguage.value_or(QString())
                                 : QString();
    // With auto-translate on, target zh and partner ru the string is "1zh|ru"; a change to other
    // parts of the chat leaves it equal and nothing is emitted.
    if (shown != m_shown) {
        m_shown = shown;
        Q_EMIT chatSettingsChanged();
    }
}

bool ChatTranslationSettingsState::autoTranslateOn() const
{
    return m_chat && m_chat->state().sessionAutoTranslate;
}

QString ChatTranslationSettingsState::badgeKey() const
{
    // Without a chat the language passed on matches neither zh nor ru, so the badge is the English
    // one.
    return badgeKeyFor(m_chat ? m_chat->state().targetLanguage : QString());
}

QString ChatTranslationSettingsState::accessibleKey() const
{
    return autoTranslateOn() ? QStringLiteral("chatDisplayTranslationOn")
                             : QStringLiteral("chatDisplayTranslationOff");
}

bool ChatTranslationSettingsState::peerChipShown() const
{
    return m_chat && m_page && !m_page->isWorkGroup() &&
           m_chat->state().peerTargetLanguage.has_value();
}

QString ChatTranslationSettingsState::peerLanguageKey() const
{
    // peerChipShown() has already checked m_chat and the optional, which is what makes both
    // dereferences valid.
    return peerChipShown() ? languageKeyFor(*m_chat->state().peerTargetLanguage) : QString();
}

void ChatTranslationSettingsState::setAutoTranslate(bool on)
{
    // The comparison, repeated in the other draft setters, keeps a control bound both ways from
    // echoing the same value back and forth.
    if (m_autoTranslate != on) {
        m_autoTranslate = on;
        Q_EMIT draftChanged();
    }
}

void ChatTranslationSettingsState::setShowOriginal(bool show)
{
    if (m_showOriginal != show) {
        m_showOriginal = show;
        Q_EMIT draftChanged();
    }
}

void ChatTranslationSettingsState::setComparisonExpanded(bool expanded)
{
    if (m_comparisonExpanded != expanded) {
        m_comparisonExpanded = expanded;
        Q_EMIT draftChanged();
    }
}

void ChatTranslationSettingsState::chooseLanguage(const QString& code)
{
    if (m_targetLanguageCode != code) {
        m_targetLanguageCode = code;
        Q_EMIT draftChanged();
    }
}

void ChatTranslationSettingsState::chooseMode(const QString& mode)
{
    // Any text other than kExpand collapses the comparison, so an unknown mode counts as collapse.
    setComparisonExpanded(mode == kExpand);
}

QString ChatTranslationSettingsState::comparisonMode() const
{
    return m_comparisonExpanded ? kExpand : kCollapse;
}

QString ChatTranslationSettingsState::comparisonModeKey() const
{
    return m_comparisonExpanded ? QStringLiteral("chatDisplayExpand")
                                : QStringLiteral("chatDisplayCollapse");
}

QVariantList ChatTranslationSettingsState::languageOptions()
{
    QVariantList options;
    // The key comes from languageKeyFor(), so a code added here without a branch there would get
    // the English label.
    for (const char* code : {"zh", "en", "ru"}) {
        const QString value = QString::fromLatin1(code);
        options.append(QVariantMap{{QStringLiteral("value"), value},
                                   {QStringLiteral("key"), languageKeyFor(value)}});
    }
    return options;
}

QVariantList ChatTranslationSettingsState::modeOptions()
{
    return {QVariantMap{{QStringLiteral("value"), kCollapse},
                        {QStringLiteral("key"), QStringLiteral("chatDisplayCollapse")}},
            QVariantMap{{QStringLiteral("value"), kExpand},
                        {QStringLiteral("key"), QStringLiteral("chatDisplayExpand")}}};
}

void ChatTranslationSettingsState::setSheetOpen(bool open, bool applying)
{
    // Both properties notify through sheetOpenChanged, so both flags are written before the signal
    // and a listener never sees a half-made change.
    if (m_sheetOpen != open || m_applying != applying) {
        m_sheetOpen = open;
        m_applying = applying;
        Q_EMIT sheetOpenChanged();
    }
}

void ChatTranslationSettingsState::endApply(bool failed)
{
    setSheetOpen(false, false);
    // Whatever failed, the page says the request failed; the holder has put the previous
    // settings back (or does so when a late answer fails).
    if (failed) {
        chat_display::errorToast(m_page, QStringLiteral("errorRequestFailed"));
    }
}

void ChatTranslationSettingsState::requestOpen()
{
    if (m_sheetOpen || !m_chat) {
        return;
    }
    const ChatState& state = m_chat->state();
    // The draft is overwritten at each opening, so edits left from a dismissed sheet do not come
    // back.
    m_autoTranslate = state.sessionAutoTranslate;
    m_showOriginal = state.showOriginal;
    m_targetLanguageCode = state.targetLanguage;
    m_comparisonExpanded = state.comparisonTranslationExpanded;
    Q_EMIT draftChanged();
    // Draft and flag are in place before sheetRequested, so the view shows the sheet with current
    // values.
    setSheetOpen(true, false);
    Q_EMIT sheetRequested();
}

void ChatTranslationSettingsState::dismiss()
{
    // During an apply the flags belong to endApply(), and closing the sheet leaves them alone.
    if (m_sheetOpen && !m_applying) {
        setSheetOpen(false, false);
    }
}

void ChatTranslationSettingsState::submit()
{
    if (!m_sheetOpen || m_applying) {
        return;
    }
    // The chat can go away while the sheet is open, since m_chat is a QPointer; the draft is then
    // dropped and the sheet closes.
    if (!m_chat) {
        setSheetOpen(false, false);
        Q_EMIT sheetCloseRequested();
        return;
    }
    // Applying before the sheet goes: its closing must not clear the flag.
    setSheetOpen(true, true);
    Q_EMIT sheetCloseRequested();
    // The new number makes older timers harmless: if run 1 answers after 2 seconds and run 2
    // starts at 5, the timer of run 1 fires at 15, finds 2 instead of 1 and leaves run 2 alone.
    const quint64 run = ++m_applyRuns;
    // The backend and the IM service set no time-out of their own: an apply that never answers
    // would keep the sheet from opening again for good.
    QTimer::singleShot(kApplyTimeout, this, [this, run] {
        if (m_applying && m_applyRuns == run) {
            AppLogger::w(QStringLiteral("Apply translation settings timed out"));
            endApply(true);
        }
    });
    // The lambda captures nothing and takes its data as parameters, because parameters are kept in
    // the coroutine frame while captures would die with the temporary lambda at the first
    // suspension. The QPointer self lets the code after the await notice that this object is gone.
    [](QPointer<ChatTranslationSettingsState> self, QPointer<ChatNotifier> chat, quint64 run,
       bool autoTranslate, bool expanded, bool showOriginal,
       QString language) -> QCoro::Task<void> {
        bool failed = false;
        try {
            QCoro::Task<void> apply =
                chat->applyTranslationSettings(autoTranslate, expanded, showOriginal, language);
            co_await std::move(apply);
        } catch (const std::exception& error) {
            AppLogger::w(QStringLiteral("Apply translation settings failed"), error);
            failed = true;
        }
        // An apply that timed out has been reported already.
        if (self && self->m_applying && self->m_applyRuns == run) {
            self->endApply(failed);
        }
    }(this, m_chat, run, m_autoTranslate, m_comparisonExpanded, m_showOriginal,
                         m_targetLanguageCode);
}
