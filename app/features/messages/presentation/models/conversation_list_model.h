#pragma once

#include "core/state/provider_container.h"
#include "features/messages/models/conversation_list_state.h"

#include <QAbstractListModel>
#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QSet>
#include <QTimer>

#include <functional>

class DisplayClock;

// The conversation list for views: one row per conversation in the list holder's order, with
// what a conversation row shows. It follows the holder by comparing the old and the new list
// (records are shared, so an unchanged row is the same pointer): a change of one conversation
// moves or changes that row only, and paging inserts rows. Only a wholesale change of a long
// list (a reload that reorders everything) resets the model. The hand-set marks, the open chat
// and the interface language change only the rows and roles they concern, and so does the
// change of the calendar day (the time texts: "23:59" becomes "Yesterday" at midnight).
//
// A filter keeps some conversations only. It is applied here, in the model, rather than by a
// proxy in front of it: a sorting or filtering proxy turns a moved row into a layout change,
// which a view takes as a reset (a scrolled list jumps to the top and rebuilds every tile).
// Filtered, a change still reaches the view as the moves, inserts and removals it is.
class ConversationListModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role {
        ConversationIdRole = Qt::UserRole + 1,
        TypeRole,
        IsGroupRole,
        UserIdRole,
        GroupIdRole,
        ShowNameRole,
        FaceUrlRole,
        GroupTypeRole,
        PreviewRole,
        TimeTextRole,
        UnreadCountRole,
        HasDraftRole,
        MutedRole,
        PinnedRole,
        SelectedRole,
        MarkedUnreadRole,
    };
    Q_ENUM(Role)

    explicit ConversationListModel(ProviderContainer& container, QObject* parent = nullptr);

    int count() const { return static_cast<int>(m_rows.size()); }
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

    // The record shown in `row`, or null.
    ConversationPtr conversationAt(int row) const;

Q_SIGNALS:
    void countChanged();

protected:
    using RowFilter = std::function<bool(const im::ConversationRecord&)>;
    // Keeps only the conversations `filter` accepts (all of them for an empty filter); rows
    // that leave are removed and rows that come are inserted.
    void setFilter(RowFilter filter);
    // What the filter reads besides the record changed: every conversation is asked again.
    void refilter();
    // The roles a subclass derives from the record's roles in `changed`; they are announced
    // with them when a record changes.
    virtual QList<int> derivedRoles(const QList<int>& changed) const;

private:
    QList<ConversationPtr> shownOf(const QList<ConversationPtr>& conversations) const;
    void follow(const QList<ConversationPtr>& conversations);
    void followWindow(qsizetype start, const QList<ConversationPtr>& window, qsizetype suffix);
    void replaceLargeWindow(qsizetype start, qsizetype oldEnd, const QList<ConversationPtr>& next,
                            qsizetype newEnd);
    // One row moved to the other end of the changed stretch [start, end) (and maybe changed);
    // false when the change is anything else.
    bool moveOneRow(qsizetype start, qsizetype end, const QList<ConversationPtr>& next);
    void replaceRow(qsizetype row, const ConversationPtr& record);
    void marksChanged(const QSet<QString>& previous, const QSet<QString>& next);
    void changeRowsOf(const QSet<QString>& conversationIds, int role);
    QString activeConversationId() const;
    QDateTime now() const;
    void scheduleDayCheck();
    void checkDay();

    ProviderContainer& m_container;
    const DisplayClock& m_clock;
    RowFilter m_filter;
    QList<ConversationPtr> m_rows;
    QSet<QString> m_marks;
    QString m_activeId;
    QLocale m_locale;
    QDate m_today;
    QTimer m_dayTimer;
    ProviderSubscription m_listSubscription;
    ProviderSubscription m_marksSubscription;
    ProviderSubscription m_activeSubscription;
    ProviderSubscription m_localeSubscription;
};
