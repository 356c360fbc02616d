#pragma once

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

class ChatNotifier;
class ChatPageState;
class GroupTodoNotifier;

// The banners above a chat's messages, without pixels: the pinned message (a tap jumps to it, the
// cross unpins it) and the open to-dos of a work group (a tap opens the to-do page).
//
// Only a work group has to-dos: a one-to-one chat neither shows the banner nor watches (and so
// loads) a to-do list, which the backend refuses for it.
class ChatBannersState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ChatPageState* page READ page WRITE setPage NOTIFY pageChanged)
    Q_PROPERTY(bool pinnedShown READ pinnedShown NOTIFY pinnedChanged)
    // The sender's name, the separator of the interface language and the pinned content.
    Q_PROPERTY(QString pinnedText READ pinnedText NOTIFY pinnedChanged)
    Q_PROPERTY(bool todoShown READ todoShown NOTIFY todoChanged)
    Q_PROPERTY(QString todoPreview READ todoPreview NOTIFY todoChanged)
    Q_PROPERTY(int todoCount READ todoCount NOTIFY todoChanged)

public:
    explicit ChatBannersState(QObject* parent = nullptr);

    ChatPageState* page() const { return m_page; }
    void setPage(ChatPageState* page);

    bool pinnedShown() const;
    QString pinnedText() const;
    bool todoShown() const;
    QString todoPreview() const;
    int todoCount() const;

    Q_INVOKABLE void jumpToPinned();
    Q_INVOKABLE void unpin();
    Q_INVOKABLE void openTodos();

Q_SIGNALS:
    void pageChanged();
    void pinnedChanged();
    void todoChanged();

private:
    void follow();
    void followChat();
    void followTodos();
    QString pinnedKey() const;
    QString todoKey() const;

    QPointer<ChatPageState> m_page;
    QPointer<ChatNotifier> m_chat;
    QPointer<GroupTodoNotifier> m_todos;
    QMetaObject::Connection m_chatConnection;
    QMetaObject::Connection m_todoConnection;
    QMetaObject::Connection m_localeConnection;
    // What each banner shows, to tell only its changes.
    QString m_pinnedShown;
    QString m_todoShown;
};
