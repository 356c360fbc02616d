#pragma once

#include "core/state/provider_container.h"
#include "features/messages/presentation/models/conversation_list_model.h"

#include <QString>

#include <optional>

class ChatTarget;

// The rows of the messages page: the conversation list with what each tile shows besides the
// record (its title, avatar, group members, count badge and whether it opens a chat), kept to
// the conversations that match the search query. The title is the contact's remark for a
// one-to-one chat, else the resolved title; a query matches either, so a conversation is found
// by what its tile shows. A change of a title, profile, member list or remark announces the
// changed roles of every row and filters again only while a query is set. The query filters in
// the model itself, so rows that move still reach the view as moves.
class ConversationRowsModel final : public ConversationListModel {
    Q_OBJECT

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

    // The trimmed, lower-cased query; empty shows every conversation.
    void setQuery(const QString& query);
    const QString& query() const { return m_query; }

    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // What the tile shows as its title.
    QString tileTitle(const im::ConversationRecord& conversation) const;
    // The title of the display holders: group titles for groups, peer profiles otherwise.
    QString resolvedTitle(const im::ConversationRecord& conversation) const;
    // The chat the row opens, titled with the resolved title, or none.
    std::optional<ChatTarget> targetAt(int row) const;
    // The chat `conversation` opens, titled with the resolved title, or none.
    std::optional<ChatTarget> targetOf(const im::ConversationRecord& conversation) const;

protected:
    QList<int> derivedRoles(const QList<int>& changed) const override;

private:
    // The contact's remark for a one-to-one chat, when the contact has one.
    std::optional<QString> remarkOf(const im::ConversationRecord& conversation) const;
    bool matches(const im::ConversationRecord& conversation) const;
    void displayChanged();

    ProviderContainer& m_container;
    QString m_query;
    ProviderSubscription m_titles;
    ProviderSubscription m_profiles;
    ProviderSubscription m_members;
    ProviderSubscription m_contacts;
};
