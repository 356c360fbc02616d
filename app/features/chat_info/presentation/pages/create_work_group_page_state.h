#pragma once

#include "chat_side_page_state.h"
#include "features/chat_info/presentation/contact_picking.h"

#include <QAbstractItemModel>
#include <QCoroTask>

#include <memory>

class ContactListModel;
class PickContactModel;

// The create work group page without pixels: the picked contacts (the chat partner first when
// opened from a one-to-one chat), an optional name, and "Create". A new group gets its first
// message and its name in the conversation list even when the page closed meanwhile; the page,
// while still shown, is then replaced by the new group's chat.
class CreateWorkGroupPageState : public ChatSidePageState {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(
        QVariant initialContacts READ initialContacts WRITE setInitialContacts NOTIFY changed)
    Q_PROPERTY(QString name MEMBER m_name NOTIFY changed)
    Q_PROPERTY(QAbstractItemModel* contacts READ contacts CONSTANT)
    Q_PROPERTY(QAbstractItemModel* chips READ chips CONSTANT)
    Q_PROPERTY(ContactsBody contactsBody READ contactsBody NOTIFY changed)
    Q_PROPERTY(QString contactsErrorText READ contactsErrorText NOTIFY changed)
    Q_PROPERTY(bool hasPicks READ hasPicks NOTIFY changed)
    Q_PROPERTY(bool submitting READ submitting NOTIFY changed)

public:
    enum class ContactsBody { Loading, Error, Empty, List };
    Q_ENUM(ContactsBody)

    explicit CreateWorkGroupPageState(QObject* parent = nullptr);
    ~CreateWorkGroupPageState() override;

    QVariant initialContacts() const;
    void setInitialContacts(const QVariant& value);
    QAbstractItemModel* contacts() const;
    QAbstractItemModel* chips() const;
    ContactsBody contactsBody() const;
    QString contactsErrorText() const;
    bool hasPicks() const { return !m_picking.isEmpty(); }
    bool submitting() const { return m_submitting; }
    // The name the group gets: the field's, trimmed, else one made of the picked names.
    QString groupName() const;

    void enter() override;
    Q_INVOKABLE void retryContacts();
    Q_INVOKABLE void toggleContact(int row);
    Q_INVOKABLE void removeChip(int row);
    Q_INVOKABLE void submit();

    QCoro::Task<void> submitTask();

protected:
    void attached() override;

private:
    void rebuild();

    std::unique_ptr<PickContactModel> m_contacts;
    std::unique_ptr<ContactListModel> m_chips;
    ProviderSubscription m_subscription;
    QList<Contact> m_initial;
    ContactPicking m_picking;
    QString m_name;
    bool m_submitting = false;
};
