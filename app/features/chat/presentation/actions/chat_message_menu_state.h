#pragma once

#include "features/chat/presentation/actions/chat_multi_select_state.h"
#include "features/chat/presentation/pages/chat_page_state.h"
#include "features/chat/utils/chat_message_menu_rules.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

// The action menu of the chat page's messages: it hears the page's menu requests, works out the
// entries of the message, tints its row while the menu is open, shows the menu over the window
// at its place and carries out the chosen action (reply, copy, copy image, save as, forward,
// favourite, translate, pin, to-do, select, recall).
class ChatMessageMenuState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ChatPageState* page READ page WRITE setPage NOTIFY inputsChanged)
    Q_PROPERTY(ChatMultiSelectState* multiSelect READ multiSelect WRITE setMultiSelect NOTIFY
                   inputsChanged)
    // The page's view, over which the menu, dialogs and toasts show.
    Q_PROPERTY(QQuickItem* view READ view WRITE setView NOTIFY inputsChanged)
    Q_PROPERTY(bool menuOpen READ menuOpen NOTIFY menuOpenChanged)

public:
    explicit ChatMessageMenuState(QObject* parent = nullptr);

    ChatPageState* page() const { return m_page; }
    void setPage(ChatPageState* page);
    ChatMultiSelectState* multiSelect() const { return m_multiSelect; }
    void setMultiSelect(ChatMultiSelectState* multiSelect);
    QQuickItem* view() const { return m_view; }
    void setView(QQuickItem* view);
    bool menuOpen() const { return m_menuOpen; }

    // Opens the menu of the message with `key` (the page's menuRequested).
    Q_INVOKABLE void open(const QString& key, const QVariantMap& anchor);

Q_SIGNALS:
    void inputsChanged();
    void menuOpenChanged();
    // A reply was started: the composer takes the keyboard focus.
    void replyStarted();

private:
    QCoro::Task<void> showMenu(QString key, QVariantMap anchor);
    QCoro::Task<void> showMergedHistory(QString key);
    QCoro::Task<void> perform(ChatMessageAction action, QString key, QVariantMap anchor);
    QCoro::Task<void> pin(QString key);
    QCoro::Task<void> addTodo(QString key);
    QCoro::Task<void> recall(QString key);
    void copy(const QString& key, const QVariantMap& anchor);
    void translate(const QString& key);
    void toastSuccess(const QString& textKey);
    void toastError(const QString& text);

    QPointer<ChatPageState> m_page;
    QPointer<ChatMultiSelectState> m_multiSelect;
    QPointer<QQuickItem> m_view;
    QMetaObject::Connection m_requests;
    QMetaObject::Connection m_mergedRequests;
    bool m_menuOpen = false;
};
