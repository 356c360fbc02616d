/*
 * Keeps the chosen reason and the details of a report and sends them once. selectReason() stores
 * an index, submitTask() turns it into a reason and awaits the repository, and m_submitting blocks
 * a second submit and a change of reason meanwhile.
 */
#include "chat_report_page_state.h"

#include "core/l10n/app_localizations.h"
#include "core/l10n/grapheme_text.h"
#include "features/chat/data/chat_report_repository.h"
#include "im/group_manager.h"

ChatReportPageState::ChatReportPageState(QObject* parent)
    : ChatSidePageState(parent)
{}

// The position in this list is the index that selectReason() stores and submitTask() looks up in
// chat_report_reason::all(), so both lists must keep the same order.
QStringList ChatReportPageState::reasons() const
{
    return {text("reportReasonSpam"),    text("reportReasonHarassment"),
            text("reportReasonFraud"),   text("reportReasonExplicit"),
            text("reportReasonIllegal"), text("reportReasonOther")};
}

void ChatReportPageState::selectReason(int index)
{
    if (m_submitting || index < 0 || index >= chat_report_reason::all().size()) {
        return;
    }
    m_selected = index;
    Q_EMIT changed();
}

// Counts and cuts in user-perceived characters, so an emoji built from several code points is not
// split. A text of 500 is returned as it is; one of 503 loses its last three.
QString ChatReportPageState::limitedDetails(const QString& text) const
{
    return detailsLength(text) > kMaxDetailsCharacters
               ? grapheme_text::first(text, kMaxDetailsCharacters)
               : text;
}

int ChatReportPageState::detailsLength(const QString& text) const
{
    return im::userPerceivedLength(text);
}

void ChatReportPageState::submit()
{
    submitTask();
}

QCoro::Task<void> ChatReportPageState::submitTask()
{
    if (!m_container || !hasTarget()) {
        co_return;
    }
    if (m_selected < 0) {
        Q_EMIT toastInfo(text("reportPickFirst"));
        co_return;
    }
    if (m_submitting) {
        co_return;
    }
    QPointer self(this);
    m_submitting = true;
    Q_EMIT changed();
    bool sent = false;
    try {
        QCoro::Task<void> sending =
            m_container->read(chatReportRepositoryProvider)
                .submitReport(m_details, chat_report_reason::all().at(m_selected), target());
        co_await std::move(sending);
        sent = true;
    } catch (...) {
        // One message for every cause.
    }
    if (!self) {
        co_return;
    }
    if (sent) {
        Q_EMIT toastSuccess(text("reportSubmitted"));
        back();
        // m_submitting stays true here, so the closing page can't send the report twice.
        co_return;
    }
    m_submitting = false;
    Q_EMIT changed();
    Q_EMIT toastError(text("reportFailed"));
}
