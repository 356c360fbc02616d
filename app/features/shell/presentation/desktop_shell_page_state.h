#pragma once

#include "core/state/provider_container.h"

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class AppRouter;
class DesktopPaneLayoutNotifier;

// The signed-in window's frame: which rail entry is highlighted, the rail and middle pane
// widths, the signed-in user on the rail, and what choosing an entry or dragging a handle does.
// The branches are the router's; the detail pane and the middle-pane override are holders that
// the rest of the program shares.
class DesktopShellPageState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(int highlightedIndex READ highlightedIndex NOTIFY changed)
    Q_PROPERTY(int branchIndex READ branchIndex NOTIFY changed)
    Q_PROPERTY(bool navCollapsed READ navCollapsed NOTIFY changed)
    Q_PROPERTY(double middleWidth READ middleWidth NOTIFY changed)
    Q_PROPERTY(bool overrideActive READ overrideActive NOTIFY changed)
    Q_PROPERTY(QString messagesBadge READ messagesBadge NOTIFY changed)
    Q_PROPERTY(QString userName READ userName NOTIFY changed)
    Q_PROPERTY(QString userAvatarUrl READ userAvatarUrl NOTIFY changed)
    // The rail's entries in order, each as {"labelKey", "icon", "activeIcon"}.
    Q_PROPERTY(QVariantList navItems READ navItems CONSTANT)

public:
    // The rail's entries, in their order.
    enum Entry { MessagesEntry, ContactsEntry, LearnEntry, TranslateEntry, ProfileEntry };
    Q_ENUM(Entry)
    static constexpr int kEntryCount = 5;

    explicit DesktopShellPageState(QObject* parent = nullptr);

    // For a shell made without QML (tests); QML shells find their engine's container.
    void attach(ProviderContainer& container);

    // The rail entry of the Contacts override, or of branch `branch`.
    static int highlightedIndexFor(bool overrideActive, int branch);
    // The branch of a rail entry other than Contacts.
    static int branchForEntry(int entry);
    // A badge's text: none at 0 or below, the count up to 99, "99+" from 100 on.
    static QString badgeText(int count);

    int highlightedIndex() const;
    int branchIndex() const;
    bool navCollapsed() const;
    double middleWidth() const;
    bool overrideActive() const;
    QString messagesBadge() const;
    QString userName() const;
    QString userAvatarUrl() const;
    QVariantList navItems() const;

    // A tap on rail entry `entry`, also on the highlighted one.
    Q_INVOKABLE void select(int entry);
    // The rail's handle: a drag starts at the rail's width and moves it by `dx` per update.
    Q_INVOKABLE void navDragStarted();
    Q_INVOKABLE void navDragUpdated(double dx);
    // The middle pane's handle: each update moves the pane's current width by `dx`.
    Q_INVOKABLE void middleDragUpdated(double dx);

    void classBegin() override {}
    void componentComplete() override;

Q_SIGNALS:
    void changed();

private:
    QPointer<ProviderContainer> m_container;
    QPointer<AppRouter> m_router;
    QPointer<DesktopPaneLayoutNotifier> m_layout;
    ProviderSubscription m_layoutSubscription;
    ProviderSubscription m_overrideSubscription;
    ProviderSubscription m_authSubscription;
    ProviderSubscription m_unreadSubscription;
    // Where the rail's drag has got to; reset at every drag start.
    double m_navDragPosition = 0;
};
