#pragma once

#include "core/state/provider_container.h"
#include "features/chat_history/presentation/models/chat_history_rows_model.h"
#include "features/chat_history/utils/chat_calendar_month.h"
#include "features/conversation/models/chat_target.h"

#include <QCoroTask>
#include <QDate>
#include <QObject>
#include <QQmlParserStatus>
#include <QSet>
#include <QStringList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <optional>

class AppLocalizations;
#include <QQuickItem>

// The history calendar of one chat without pixels: the month shown (the current one at first,
// never a later one), its title and weekday names, its cells with the days that have messages
// (while those are not known, every day up to today), and a tap on a day: the day's earliest
// message opens in the chat over the page. While a day is searched the page is busy and takes no
// further tap.
class ChatHistoryCalendarPageState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(QVariant target READ targetValue WRITE setTarget NOTIFY targetChanged)
    Q_PROPERTY(bool valid READ valid NOTIFY targetChanged)
    Q_PROPERTY(QString monthTitle READ monthTitle NOTIFY changed)
    Q_PROPERTY(bool canGoNextMonth READ canGoNextMonth NOTIFY changed)
    Q_PROPERTY(QStringList weekdayNames READ weekdayNames NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(QAbstractListModel* cells READ cellsModel CONSTANT)

public:
    explicit ChatHistoryCalendarPageState(QObject* parent = nullptr);
    ~ChatHistoryCalendarPageState() override;

    QVariant targetValue() const { return QVariant::fromValue(m_target); }
    void setTarget(const QVariant& target);
    bool valid() const { return m_hasTarget; }
    QString monthTitle() const;
    bool canGoNextMonth() const;
    QStringList weekdayNames() const;
    bool busy() const { return m_busy; }
    QAbstractListModel* cellsModel() { return &m_cells; }
    ChatHistoryRowsModel& cells() { return m_cells; }
    const ChatCalendarMonth& visibleMonth() const { return m_month; }
    // The days with messages of the month shown, when known.
    const std::optional<QSet<QDate>>& daysWithMessages() const { return m_days; }

    Q_INVOKABLE void shiftMonth(int delta);
    // A tap on the cell at `position`; only enabled days react.
    Q_INVOKABLE void dayTapped(int position, QQuickItem* context);
    Q_INVOKABLE void back();

    void classBegin() override {}
    void componentComplete() override;
    // For tests: the page's clock (today is taken anew at every rebuild).
    void setToday(std::function<QDate()> today);
    void attach(ProviderContainer& container);

Q_SIGNALS:
    void targetChanged();
    void changed();

private:
    void watchMonth();
    void rebuild();
    bool isEnabled(QDate day) const;
    const AppLocalizations& texts() const;
    QCoro::Task<void> openDay(QDate day, QQuickItem* context);

    ProviderContainer* m_container = nullptr;
    ChatTarget m_target;
    bool m_hasTarget = false;
    std::function<QDate()> m_today;
    ChatCalendarMonth m_month;
    std::optional<QSet<QDate>> m_days;
    bool m_busy = false;
    ChatHistoryRowsModel m_cells;
    ProviderSubscription m_monthDays;
    ProviderSubscription m_locale;
};
