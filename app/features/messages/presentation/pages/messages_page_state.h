#pragma once

#include "core/state/provider_container.h"
#include "features/messages/presentation/models/conversation_rows_model.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QQuickItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>

class AppLocalizations;
class ImConnectionState;
struct MessagesConnectionStatus;

// The messages page without pixels: which body shows (a connection or list error with Retry, a
// centred notice, "no match" or the list), the header's connection indicator, the search text
// and the rows it keeps, the system row and the plus menu's count, and the page's actions
// (entering, retrying, refreshing, paging, opening a chat or a page in the detail pane, and the
// conversation menu's actions).
class MessagesPageState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(Body body READ body NOTIFY changed)
    Q_PROPERTY(QString bodyText READ bodyText NOTIFY changed)
    Q_PROPERTY(QString connectionLabel READ connectionLabel NOTIFY changed)
    Q_PROPERTY(bool connectionBusy READ connectionBusy NOTIFY changed)
    Q_PROPERTY(bool connectionError READ connectionError NOTIFY changed)
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY changed)
    Q_PROPERTY(QAbstractItemModel* rows READ rows NOTIFY rowsChanged)
    Q_PROPERTY(bool systemRowShown READ systemRowShown NOTIFY changed)
    Q_PROPERTY(QString systemRowLine READ systemRowLine NOTIFY changed)
    Q_PROPERTY(QString systemRowBadge READ systemRowBadge NOTIFY changed)
    Q_PROPERTY(bool loadingMoreShown READ loadingMoreShown NOTIFY changed)
    Q_PROPERTY(int pendingRequestCount READ pendingRequestCount NOTIFY changed)
    Q_PROPERTY(bool refreshing READ refreshing NOTIFY changed)

public:
    enum class Body { ConnectionError, ListError, Notice, NoMatch, List };
    Q_ENUM(Body)

    // How close to the end of the list, in pixels, scrolling asks for the next page.
    static constexpr qreal kLoadMoreDistance = 200;

    explicit MessagesPageState(QObject* parent = nullptr);
    ~MessagesPageState() override;

    Body body() const;
    QString bodyText() const;
    QString connectionLabel() const;
    bool connectionBusy() const;
    bool connectionError() const;
    QString searchText() const { return m_searchText; }
    void setSearchText(const QString& text);
    QAbstractItemModel* rows() const { return m_rows.get(); }
    ConversationRowsModel* rowsModel() const { return m_rows.get(); }
    bool systemRowShown() const;
    QString systemRowLine() const;
    QString systemRowBadge() const;
    bool loadingMoreShown() const;
    int pendingRequestCount() const;
    bool refreshing() const { return m_refreshing; }

    // The entry steps, once per page, after its first frame: connect, the notification prompt
    // (over `context`) or push registration, friend requests and contacts.
    Q_INVOKABLE void enter(QQuickItem* context);
    // Connects again with force (the header's error icon and the connection error's Retry).
    Q_INVOKABLE void retryConnection();
    // The Retry of the error body.
    Q_INVOKABLE void retryBody();
    // Reloads the titles, profiles, members and the first page of the list (pull and Retry).
    Q_INVOKABLE void refresh();
    // The list's scroll position changed.
    Q_INVOKABLE void scrolled(qreal position, qreal maxExtent);
    // Opens the chat of the shown row in the detail pane; nothing for a row without a chat.
    Q_INVOKABLE void openConversation(int row);
    // Whether the shown row opens a chat (tap, long press and secondary click need one).
    Q_INVOKABLE bool rowHasTarget(int row) const;
    Q_INVOKABLE void openFriendRequests();
    // "contacts", "create_group", "add_friend" or "friend_requests".
    Q_INVOKABLE void openPlusEntry(const QString& value);
    // Runs a menu action (a ConversationListAction) on the conversation the menu was opened
    // for, wherever its row is by then; a failure shows the error toast over `context` while it
    // is still there.
    Q_INVOKABLE void runAction(const QString& conversationId, int action, QQuickItem* context);

    void classBegin() override {}
    void componentComplete() override;

    // For tests that drive the page without QML.
    void attach(ProviderContainer& container);
    // The running action's completion, for tests.
    QCoro::Task<void> runActionTask(QString conversationId, int action,
                                    QPointer<QQuickItem> context);
    QCoro::Task<void> refreshTask();

Q_SIGNALS:
    void changed();
    // The rows exist once the page is attached to the program's holders.
    void rowsChanged();

private:
    const AppLocalizations& texts() const;
    MessagesConnectionStatus connectionStatus() const;
    QCoro::Task<void> connectTask(bool force);
    QCoro::Task<void> showNotificationPermissionGuide(QPointer<QQuickItem> context);
    QCoro::Task<void> registerPushIfConnected();
    void connectionChanged(const ImConnectionState& previous, const ImConnectionState& next);
    bool pushAllowed() const;

    ProviderContainer* m_container = nullptr;
    std::unique_ptr<ConversationRowsModel> m_rows;
    QString m_searchText;
    bool m_entered = false;
    bool m_refreshing = false;
    ProviderSubscription m_connection;
    ProviderSubscription m_list;
    ProviderSubscription m_requests;
    ProviderSubscription m_locale;
};
