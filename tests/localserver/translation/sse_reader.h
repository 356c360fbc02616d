#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QList>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QUrl>

// Reads a streamed translation answer as it arrives, keeping each "data:" event with the time
// it came in, for tests of the server's stream framing and flushing.
class SseReader {
public:
    struct Event {
        QJsonObject json;
        qint64 arrivedMs = 0;
    };

    // Starts the POST at once.
    SseReader(QNetworkAccessManager& network, const QUrl& url, const QJsonObject& body,
              const QString& token);
    ~SseReader();

    // Runs the event loop until the answer has ended (or `timeoutMs` passed).
    bool waitForEnd(int timeoutMs = 10000);
    // Runs the event loop until `count` events have arrived.
    bool waitForEvents(qsizetype count, int timeoutMs = 10000);
    // Drops the connection, as a listener that gives up does.
    void abort();

    int status() const;
    QByteArray contentType() const;
    const QList<Event>& events() const { return m_events; }
    QList<QByteArray> commentLines() const { return m_comments; }
    QStringList types() const;
    QString deltaText() const;
    bool hasEnded() const { return m_ended; }
    QNetworkReply::NetworkError networkError() const { return m_error; }
    QByteArray body() const { return m_body; }

private:
    void readLines();

    QPointer<QNetworkReply> m_reply;
    QElapsedTimer m_clock;
    QByteArray m_pending;
    QByteArray m_body;
    QList<Event> m_events;
    QList<QByteArray> m_comments;
    QNetworkReply::NetworkError m_error = QNetworkReply::NoError;
    int m_status = 0;
    QByteArray m_contentType;
    bool m_ended = false;
};
