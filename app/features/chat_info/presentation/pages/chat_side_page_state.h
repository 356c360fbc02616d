#pragma once

#include "core/state/provider_container.h"
#include "features/conversation/models/chat_target.h"

#include <QObject>
#include <QQmlParserStatus>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <vector>

class AppLocalizations;
struct RoutePage;

// What every page around a chat shares: the chat it is about, whether it sits in the detail pane
// or on a route, its container, its toasts and how it closes. A page's state is destroyed with
// the page, so an answer that arrives after the page closed finds no state (QPointer) and
// changes nothing on screen.
class ChatSidePageState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ANONYMOUS
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(QVariant target READ targetValue WRITE setTarget NOTIFY targetChanged)
    Q_PROPERTY(bool hasTarget READ hasTarget NOTIFY targetChanged)
    Q_PROPERTY(bool isGroup READ isGroup NOTIFY targetChanged)
    Q_PROPERTY(bool embedded READ embedded WRITE setEmbedded NOTIFY embeddedChanged)

public:
    // How a page shows a work group's members: a spinner until the first load, the error when it
    // failed with nobody held, else the grid (members held stay shown while they load again).
    enum class MembersBody { Loading, Error, Grid };
    Q_ENUM(MembersBody)

    explicit ChatSidePageState(QObject* parent = nullptr);

    QVariant targetValue() const;
    // A value that is no ChatTarget leaves the page without one (an empty view).
    void setTarget(const QVariant& value);
    void setTarget(const ChatTarget& target);
    const ChatTarget& target() const { return m_target; }
    bool hasTarget() const { return m_hasTarget; }
    bool isGroup() const { return m_hasTarget && m_target.kind == ChatKind::workGroup; }
    bool embedded() const { return m_embedded; }
    void setEmbedded(bool embedded);

    // After the page's first frame.
    Q_INVOKABLE virtual void enter() {}
    // The back arrow: pops the detail pane when embedded, else the route (with no value).
    Q_INVOKABLE void back();

    void classBegin() override {}
    void componentComplete() override;
    // For a page made without QML (tests); QML pages find their engine's container.
    void attach(ProviderContainer& container);
    ProviderContainer* container() const { return m_container; }

Q_SIGNALS:
    void targetChanged();
    void embeddedChanged();
    void changed();
    void toastError(const QString& text);
    void toastInfo(const QString& text);
    void toastSuccess(const QString& text);

protected:
    // The container is there and the target is set (or never will be).
    virtual void attached() {}
    const AppLocalizations& texts() const;
    QString text(const char* key) const;
    // Empty while nobody is signed in.
    QString signedInUserId() const;
    // Pages this page opens go on top of the detail pane, embedded.
    void pushPane(const RoutePage& page);
    // Calls `update` whenever the target group's members, a contact's remark or the signed-in
    // user change: what a list of the group's members shows.
    void followGroupMembers(std::vector<ProviderSubscription>& subscriptions,
                            const std::function<void()>& update);
    // The members of the target's group (for a work group only).
    MembersBody groupMembersBody() const;
    QString groupMembersErrorText() const;

    ProviderContainer* m_container = nullptr;

private:
    ChatTarget m_target;
    bool m_hasTarget = false;
    bool m_embedded = false;
    bool m_attached = false;
};
