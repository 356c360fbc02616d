#pragma once

#include "core/state/provider_container.h"
#include "features/contacts/models/contact.h"
#include "features/contacts/models/user_profile_args.h"
#include "features/user_search/models/searched_user.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QQuickItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

class AppLocalizations;

// The user profile page without pixels: who the user is to the signed-in user (self, friend or
// anyone else), the names, avatar and lines the page shows, the operations running and the
// page's actions. The names come from the friend list and from the user's profile as the
// backend gives it to this account; what the opener passed is shown only until those are known.
// A friend stays a friend while the friend list reloads or after a reload failed; only a loaded
// list without the user ends it. Results that arrive after the page closed show nothing.
class UserProfilePageState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(UserProfileArgs args READ args WRITE setArgs NOTIFY changed)
    Q_PROPERTY(bool embedded MEMBER m_embedded NOTIFY changed)
    Q_PROPERTY(bool showsBack READ showsBack NOTIFY changed)
    Q_PROPERTY(bool isSelf READ isSelf NOTIFY changed)
    Q_PROPERTY(bool isFriend READ isFriend NOTIFY changed)
    Q_PROPERTY(bool isBlocked READ isBlocked NOTIFY changed)
    Q_PROPERTY(QString displayName READ displayName NOTIFY changed)
    Q_PROPERTY(QString nicknameLine READ nicknameLine NOTIFY changed)
    Q_PROPERTY(QString groupNicknameLine READ groupNicknameLine NOTIFY changed)
    Q_PROPERTY(QString idLine READ idLine NOTIFY changed)
    Q_PROPERTY(QString avatarUrl READ avatarUrl NOTIFY changed)
    Q_PROPERTY(QString avatarInitial READ avatarInitial NOTIFY changed)
    Q_PROPERTY(bool addingFriend READ addingFriend NOTIFY changed)
    Q_PROPERTY(bool changingBlock READ changingBlock NOTIFY changed)

public:
    explicit UserProfilePageState(QObject* parent = nullptr);
    ~UserProfilePageState() override;

    const UserProfileArgs& args() const { return m_args; }
    void setArgs(const UserProfileArgs& args);

    bool showsBack() const;
    bool isSelf() const;
    bool isFriend() const;
    bool isBlocked() const;
    // The friend's preferred name, else the name the backend gives this account for the user,
    // else what the opener passed.
    QString displayName() const;
    // "Nickname: " + the user's own name, when a remark names the user otherwise; else empty.
    QString nicknameLine() const;
    // "Group nickname: " + the name card the opener passed; empty without one.
    QString groupNicknameLine() const;
    QString idLine() const;
    QString avatarUrl() const;
    QString avatarInitial() const;
    bool addingFriend() const { return m_addingFriend; }
    bool changingBlock() const { return m_changingBlock; }

    // After the page's first frame: reloads the friend list and the blacklist, and reads the
    // user's profile.
    Q_INVOKABLE void enter();
    Q_INVOKABLE void copyUserId();
    // A friend's chat, in the detail pane in place of what it shows.
    Q_INVOKABLE void openChat();
    Q_INVOKABLE void editRemark(QQuickItem* context);
    Q_INVOKABLE void deleteFriend(QQuickItem* context);
    Q_INVOKABLE void addFriend(QQuickItem* context);
    // Blocks the user, or unblocks a blocked one, after asking.
    Q_INVOKABLE void toggleBlock(QQuickItem* context);
    Q_INVOKABLE void back();

    void classBegin() override {}
    void componentComplete() override;
    // For a page made without QML (tests); QML pages find their engine's container.
    void attach(ProviderContainer& container);

    // The operations, for tests.
    QCoro::Task<void> fetchProfile();
    QCoro::Task<void> editRemarkTask(QPointer<QQuickItem> context);
    QCoro::Task<void> deleteFriendTask(QPointer<QQuickItem> context);
    QCoro::Task<void> addFriendTask(QPointer<QQuickItem> context);
    QCoro::Task<void> toggleBlockTask(QPointer<QQuickItem> context);

Q_SIGNALS:
    void changed();
    void toastSuccess(const QString& text);
    void toastError(const QString& text);
    void toastInfo(const QString& text);

private:
    const AppLocalizations& texts() const;
    QString signedInUserId() const;
    // The friend in the list, or the one remembered while the list is not loaded.
    std::optional<Contact> matchingContact() const;
    QString currentRemark() const;
    QString ownName() const;
    void contactsChanged();
    // Closes the page as its back control does.
    void close();

    ProviderContainer* m_container = nullptr;
    UserProfileArgs m_args;
    bool m_embedded = false;
    // The user as the backend describes it to this account, once read.
    std::optional<SearchedUser> m_profile;
    // The friend as last seen in a loaded or loading list.
    std::optional<Contact> m_knownFriend;
    bool m_addingFriend = false;
    bool m_deletingFriend = false;
    bool m_savingRemark = false;
    bool m_changingBlock = false;
    ProviderSubscription m_contactsSubscription;
    ProviderSubscription m_authSubscription;
    ProviderSubscription m_paneSubscription;
    ProviderSubscription m_blacklistSubscription;
};
