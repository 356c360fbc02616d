#pragma once

#include "core/state/provider_container.h"
#include "features/messages/presentation/models/conversation_list_model.h"

#include <QSortFilterProxyModel>
#include <QString>

#include <optional>

class ChatTarget;

// The rows of the messages page: the conversation list with what each tile shows besides the
// record (its title, avatar, group members, count badge and whether it opens a chat), kept to
// the conversations that match the search query. The title is the contact's remark for a
// one-to-one chat, else the resolved title; a query matches either, so a conversation is found
// by what its tile shows. A change of a title, profile, member list or remark announces the
// changed roles of every row and filters again only while a query is set.
class ConversationRowsModel final : public QSortFilterProxyModel {
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role {
        TitleRole = ConversationListModel::MarkedUnreadRole + 1,
        AvatarUrlRole,
        GroupMembersRole,
        HasTargetRole,
        UnreadBadgeTextRole,
        AvatarDotRole,
    };
    Q_ENUM(Role)

    explicit ConversationRowsModel(ProviderContainer& container, QObject* parent = nullptr);

    int count() const { return rowCount(); }
    // The trimmed, lower-cased query; empty shows every conversation.
    void setQuery(const QString& query);
    const QString& query() const { return m_query; }

    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The record of the shown row, or null.
    ConversationPtr conversationAt(int row) const;
    // What the tile shows as its title.
    QString tileTitle(const im::ConversationRecord& conversation) const;
    // The title of the display holders: group titles for groups, peer profiles otherwise.
    QString resolvedTitle(const im::ConversationRecord& conversation) const;
    // The chat the row opens, titled with the resolved title, or none.
    std::optional<ChatTarget> targetAt(int row) const;

Q_SIGNALS:
    void countChanged();

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    void displayChanged();
    // A record changed: what the tile derives from it may have changed with it.
    void recordsChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight);

    ProviderContainer& m_container;
    ConversationListModel m_list;
    QString m_query;
    ProviderSubscription m_titles;
    ProviderSubscription m_profiles;
    ProviderSubscription m_members;
    ProviderSubscription m_contacts;
};
