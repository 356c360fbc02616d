#pragma once

#include "chat_side_page_state.h"

#include <QCoroTask>
#include <QStringList>

// The report page without pixels: one of six reasons, optional details of at most 500
// characters, and "Submit", which sends the report of the chat's partner and closes the page on
// success. A failure keeps the reason and the details for another try.
class ChatReportPageState : public ChatSidePageState {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QStringList reasons READ reasons NOTIFY changed)
    Q_PROPERTY(int selectedReason READ selectedReason NOTIFY changed)
    Q_PROPERTY(QString details MEMBER m_details NOTIFY changed)
    Q_PROPERTY(int maxDetailsCharacters READ maxDetailsCharacters CONSTANT)
    Q_PROPERTY(bool submitting READ submitting NOTIFY changed)

public:
    static constexpr int kMaxDetailsCharacters = 500;

    explicit ChatReportPageState(QObject* parent = nullptr);

    QStringList reasons() const;
    int selectedReason() const { return m_selected; }
    static int maxDetailsCharacters() { return kMaxDetailsCharacters; }
    bool submitting() const { return m_submitting; }

    Q_INVOKABLE void selectReason(int index);
    Q_INVOKABLE void submit();
    // The details cut to the limit in user-perceived characters.
    Q_INVOKABLE QString limitedDetails(const QString& text) const;
    Q_INVOKABLE int detailsLength(const QString& text) const;

    QCoro::Task<void> submitTask();

private:
    int m_selected = -1;
    QString m_details;
    bool m_submitting = false;
};
