#pragma once

#include "core/state/provider_container.h"

#include <QAbstractItemModel>
#include <QObject>
#include <QQmlParserStatus>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <tuple>

class Contact;
class ContactListModel;

// The contacts page without pixels: the friend list as rows, which body shows, the pending
// requests' badge and the page's actions. Friends already held stay listed while the list
// reloads and after a reload fails; the progress and error views are for an empty list. In select
// mode it is a contact picker: a tap hands the contact back (embedded: to the detail pane's opener,
// popping the picker; on the route: as the route's result), and its back control answers none.
class ContactsPageState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(bool selectMode MEMBER m_selectMode NOTIFY modeChanged)
    Q_PROPERTY(bool embedded MEMBER m_embedded NOTIFY modeChanged)
    Q_PROPERTY(bool showsBack READ showsBack NOTIFY modeChanged)
    Q_PROPERTY(Body body READ body NOTIFY changed)
    Q_PROPERTY(QString errorKey READ errorKey NOTIFY changed)
    Q_PROPERTY(QString pendingBadge READ pendingBadge NOTIFY changed)
    Q_PROPERTY(QAbstractItemModel* contacts READ contacts CONSTANT)

public:
    enum class Body { Loading, Error, Empty, List };
    Q_ENUM(Body)

    explicit ContactsPageState(QObject* parent = nullptr);
    ~ContactsPageState() override;

    // On the route, and in the embedded picker.
    bool showsBack() const { return !m_embedded || m_selectMode; }
    Body body() const;
    QString errorKey() const;
    // The pending requests' count for the badge; empty when there are none.
    QString pendingBadge() const;
    QAbstractItemModel* contacts() const;

    // After the page's first frame: reloads the friend list and, once per run, the requests.
    Q_INVOKABLE void enter();
    Q_INVOKABLE void retry();
    // Pulling the list down: empties it and loads it again.
    Q_INVOKABLE void refresh();
    // A tap on a row: the picked contact in select mode, else the contact's profile.
    Q_INVOKABLE void openContact(int row);
    // The back control: the picker answers none; on the route the route is popped.
    Q_INVOKABLE void back();
    Q_INVOKABLE void openBlacklist();
    Q_INVOKABLE void openFriendRequests();
    Q_INVOKABLE void openAddFriend();

    void classBegin() override {}
    void componentComplete() override;
    // For a page made without QML (tests); QML pages find their engine's container.
    void attach(ProviderContainer& container);

Q_SIGNALS:
    void modeChanged();
    void changed();
    // A reload failed while the list stayed on screen: the page says so briefly.
    void reloadFailed(const QString& errorKey);

private:
    void finishSelect(const Contact* contact);
    // Tells the page when what it shows around the rows changed.
    void announceChanges();

    ProviderContainer* m_container = nullptr;
    std::unique_ptr<ContactListModel> m_rows;
    bool m_selectMode = false;
    bool m_embedded = false;
    // The body, the error key and the badge last announced.
    std::tuple<Body, QString, QString> m_shown{Body::Loading, QString(), QString()};
    ProviderSubscription m_contactsSubscription;
    ProviderSubscription m_requestsSubscription;
};
