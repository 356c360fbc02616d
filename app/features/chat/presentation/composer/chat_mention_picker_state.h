#pragma once

#include "core/state/provider_container.h"
#include "features/conversation/models/group_member_info.h"

#include <QAbstractListModel>
#include <QList>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The members a mention picker lists: the work group's loaded members in the holder's order,
// without the signed-in user, those whose name or id contains the query (any case). A change of
// the query or of the members removes and inserts only the rows that differ.
class ChatMentionMemberModel final : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role { UserIdRole = Qt::UserRole + 1, DisplayNameRole };

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<GroupMemberInfo>& members() const { return m_rows; }
    void setMembers(const QList<GroupMemberInfo>& members);

private:
    QList<GroupMemberInfo> m_rows;
};

// The mention picker's state: its group, the user left out, the query, the member holder's
// loading and error, and the list.
class ChatMentionPickerState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString groupId READ groupId WRITE setGroupId NOTIFY inputsChanged)
    Q_PROPERTY(QString selfUserId READ selfUserId WRITE setSelfUserId NOTIFY inputsChanged)
    // Kept in lower case, not trimmed.
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY membersChanged)
    // The text of the members' error, "" without one.
    Q_PROPERTY(QString errorText READ errorText NOTIFY membersChanged)
    Q_PROPERTY(QAbstractItemModel* members READ members CONSTANT)

public:
    explicit ChatMentionPickerState(QObject* parent = nullptr);

    QString groupId() const { return m_groupId; }
    void setGroupId(const QString& groupId);
    QString selfUserId() const { return m_selfUserId; }
    void setSelfUserId(const QString& userId);
    QString query() const { return m_query; }
    void setQuery(const QString& query);
    bool loading() const;
    QString errorText() const;
    QAbstractItemModel* members() { return &m_model; }
    ChatMentionMemberModel& memberModel() { return m_model; }

    // Loads all members of the group (the dialog's first frame, and the error's retry).
    Q_INVOKABLE void loadAll();
    // The user id of the row, "" outside the list.
    Q_INVOKABLE QString userIdAt(int row) const;

Q_SIGNALS:
    void inputsChanged();
    void queryChanged();
    void membersChanged();

private:
    void attach();
    void refresh();

    QString m_groupId;
    QString m_selfUserId;
    QString m_query;
    ProviderContainer* m_container = nullptr;
    ProviderSubscription m_subscription;
    ChatMentionMemberModel m_model;
};
