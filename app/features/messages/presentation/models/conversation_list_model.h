#pragma once

#include "core/state/provider_container.h"
#include "features/messages/models/conversation_list_state.h"

#include <QAbstractListModel>
#include <QLocale>
#include <QSet>

// The conversation list for views: one row per conversation in the list holder's order, with
// what a conversation row shows. It follows the holder by comparing the old and the new list
// (records are shared, so an unchanged row is the same pointer): a change of one conversation
// moves or changes that row only, and paging inserts rows. Only a wholesale change of a long
// list (a reload that reorders everything) resets the model. The hand-set marks, the open chat
// and the interface language change only the rows and roles they concern.
class ConversationListModel final : public QAbstractListModel {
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

private:
    void follow(const QList<ConversationPtr>& next);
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

    ProviderContainer& m_container;
    QList<ConversationPtr> m_rows;
    QSet<QString> m_marks;
    QString m_activeId;
    QLocale m_locale;
    ProviderSubscription m_listSubscription;
    ProviderSubscription m_marksSubscription;
    ProviderSubscription m_activeSubscription;
    ProviderSubscription m_localeSubscription;
};
