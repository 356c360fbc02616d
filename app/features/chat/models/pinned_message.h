#pragma once

#include <QObject>
#include <QString>

// The message pinned in a chat, as its banner shows it; replaced whole, never changed.
struct PinnedMessage {
    Q_GADGET
    Q_PROPERTY(QString messageId MEMBER messageId CONSTANT)
    Q_PROPERTY(QString senderName MEMBER senderName CONSTANT)
    Q_PROPERTY(QString content MEMBER content CONSTANT)
    Q_PROPERTY(qint64 messageServerTime MEMBER messageServerTime CONSTANT)

public:
    QString messageId;
    QString senderName;
    QString content;
    // Seconds since the epoch of the pin; 0 when none was given.
    qint64 messageServerTime = 0;

    friend bool operator==(const PinnedMessage&, const PinnedMessage&) = default;
};
