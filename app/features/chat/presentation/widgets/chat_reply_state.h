#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class ChatPageState;

// Replies of a chat, without pixels: opening the message a reply quotes, from the reply preview
// above the composer or a quote inside a bubble, and the name a quote shows.
class ChatReplyState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ChatPageState* page MEMBER m_page NOTIFY pageChanged)

public:
    explicit ChatReplyState(QObject* parent = nullptr);

    // Opens the message `reply` ({"messageId", "conversationId", ...}) quotes: a quote of another
    // chat is not found; a quoted message that cannot be found or was recalled is unavailable.
    Q_INVOKABLE void openReply(const QVariantMap& reply);
    // The name a quote shows: the quoted message's preview name (the same as a pin's) when it is
    // loaded and the user's own, or when the quote carries none; else the name the quote carries.
    Q_INVOKABLE QString quoteSenderName(const QVariantMap& reply) const;

Q_SIGNALS:
    void pageChanged();

private:
    QPointer<ChatPageState> m_page;
};
