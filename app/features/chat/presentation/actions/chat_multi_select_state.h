#pragma once

#include "features/chat/presentation/pages/chat_page_state.h"
#include "im/message_record.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QSet>
#include <QString>
#include <QtQml/qqmlregistration.h>

// Multi-select of the chat page: the mode, the selected message keys (at most 100) and the
// three actions of its bar: forward one by one, merge and forward, add to favourites. The page's
// rows show the marks (the row model's selection roles) and hand their taps here.
//
// The selection is read again when an action runs: the messages still loaded, in the list's
// order, that can still be forwarded. A selected message that is recalled leaves the selection
// at once: it no longer counts towards the header's number or the limit of 100, and its row has
// no mark to take it out. One forward or favouriting runs at a time.
class ChatMultiSelectState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ChatPageState* page READ page WRITE setPage NOTIFY pageChanged)
    // Where toasts show.
    Q_PROPERTY(QQuickItem* view READ view WRITE setView NOTIFY pageChanged)
    Q_PROPERTY(bool active READ active NOTIFY changed)
    Q_PROPERTY(int selectedCount READ selectedCount NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)

public:
    static constexpr int kMaxSelected = 100;

    explicit ChatMultiSelectState(QObject* parent = nullptr);

    ChatPageState* page() const { return m_page; }
    void setPage(ChatPageState* page);
    QQuickItem* view() const { return m_view; }
    void setView(QQuickItem* view);
    bool active() const { return m_active; }
    int selectedCount() const { return static_cast<int>(m_keys.size()); }
    bool busy() const { return m_busy; }
    const QSet<QString>& selectedKeys() const { return m_keys; }

    // Turns the mode on with `key` selected (when not empty).
    Q_INVOKABLE void enter(const QString& key);
    // Turns it off and empties the selection.
    Q_INVOKABLE void exit();
    // Selects or deselects the message; the 101st is refused with a toast.
    Q_INVOKABLE void toggle(const QString& key);
    Q_INVOKABLE void forwardSelected(bool merged);
    Q_INVOKABLE void favoriteSelected();

    // The selected messages as they stand now, oldest first.
    QList<im::MessageRecord> selectedMessages() const;

    // The menu's single-message actions share the one-at-a-time rule.
    void forwardMessages(QList<im::MessageRecord> messages, bool merged, bool allowMultiTarget);
    void favoriteMessages(QList<im::MessageRecord> messages);

Q_SIGNALS:
    void pageChanged();
    void changed();

private:
    void syncRows();
    void dropRecalled();
    void setBusy(bool busy);
    QCoro::Task<void> runFavorites(QList<im::MessageRecord> messages, bool fromSelection);

    QPointer<ChatPageState> m_page;
    QPointer<QQuickItem> m_view;
    bool m_active = false;
    bool m_busy = false;
    QSet<QString> m_keys;
};
