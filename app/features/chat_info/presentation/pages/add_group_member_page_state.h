#pragma once

#include "chat_side_page_state.h"
#include "features/chat_info/presentation/contact_picking.h"

#include <QAbstractItemModel>
#include <QColor>
#include <QCoroTask>

#include <memory>

class ContactListModel;
class PickContactModel;

// The add member page without pixels: friends and a user found by phone to pick (never the
// signed-in user or a member of the group), the picked users as chips, and "Done", which invites
// them all and closes the page. A failed invitation keeps the page, its picks and its search.
class AddGroupMemberPageState : public ChatSidePageState {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QAbstractItemModel* contacts READ contacts CONSTANT)
    Q_PROPERTY(QAbstractItemModel* chips READ chips CONSTANT)
    Q_PROPERTY(ContactsBody contactsBody READ contactsBody NOTIFY changed)
    Q_PROPERTY(QString contactsErrorText READ contactsErrorText NOTIFY changed)
    Q_PROPERTY(SearchBody searchBody READ searchBody NOTIFY changed)
    Q_PROPERTY(QString searchErrorText READ searchErrorText NOTIFY changed)
    Q_PROPERTY(QVariant searchResult READ searchResult NOTIFY changed)
    Q_PROPERTY(bool resultSelectable READ resultSelectable NOTIFY changed)
    Q_PROPERTY(bool resultPicked READ resultPicked NOTIFY changed)
    Q_PROPERTY(QColor resultAvatarColor READ resultAvatarColor NOTIFY changed)
    Q_PROPERTY(bool hasPicks READ hasPicks NOTIFY changed)
    Q_PROPERTY(bool submitting READ submitting NOTIFY changed)

public:
    enum class ContactsBody { Loading, Error, Empty, List };
    Q_ENUM(ContactsBody)
    enum class SearchBody { Idle, Loading, Found, NotFound, Error };
    Q_ENUM(SearchBody)

    explicit AddGroupMemberPageState(QObject* parent = nullptr);
    ~AddGroupMemberPageState() override;

    QAbstractItemModel* contacts() const;
    QAbstractItemModel* chips() const;
    ContactsBody contactsBody() const;
    QString contactsErrorText() const;
    SearchBody searchBody() const;
    QString searchErrorText() const;
    QVariant searchResult() const;
    bool resultSelectable() const;
    bool resultPicked() const;
    QColor resultAvatarColor() const;
    bool hasPicks() const { return !m_picking.isEmpty(); }
    bool submitting() const { return m_submitting; }

    void enter() override;
    Q_INVOKABLE void retryContacts();
    Q_INVOKABLE void search(const QString& text);
    // Each edit of the field: a field left blank empties the search area.
    Q_INVOKABLE void searchTextEdited(const QString& text);
    Q_INVOKABLE void toggleContact(int row);
    Q_INVOKABLE void toggleSearchResult();
    Q_INVOKABLE void removeChip(int row);
    Q_INVOKABLE void submit();

    QCoro::Task<void> submitTask();
    bool isSelectable(const QString& userId) const;

protected:
    void attached() override;

private:
    void toggle(const Contact& contact);
    void rebuild();
    void keepOnlyNotAdded(const QStringList& notAdded);

    std::unique_ptr<PickContactModel> m_contacts;
    std::unique_ptr<ContactListModel> m_chips;
    std::vector<ProviderSubscription> m_subscriptions;
    ContactPicking m_picking;
    bool m_submitting = false;
};
