/*
 * Keeps each text message the service sends, parsed, in the arrival-ordered list m_frames. The
 * waiting methods run the event loop until a fitting frame is in that list and take it out, while
 * events() copies what it finds and leaves it there. Frames nobody asked for therefore stay
 * available to later calls.
 */
#include "raw_im_client.h"

#include <QJsonDocument>
#include <QTest>

RawImClient::RawImClient(QObject* parent)
    : QObject(parent)
{
    connect(&m_socket, &QWebSocket::textMessageReceived, this, [this](const QString& text) {
        // Text that is not a JSON object is stored as an empty object, which matches neither "res"
        // nor "evt".
        m_frames.append(QJsonDocument::fromJson(text.toUtf8()).object());
    });
}

bool RawImClient::open(const QUrl& url)
{
    m_socket.open(url);
    // The wait runs the event loop, without which the handshake could not finish.
    return QTest::qWaitFor([this] { return isConnected(); }, 5000);
}

bool RawImClient::isConnected() const
{
    return m_socket.state() == QAbstractSocket::ConnectedState;
}

void RawImClient::sendText(const QString& text)
{
    m_socket.sendTextMessage(text);
}

void RawImClient::sendBinary(const QByteArray& bytes)
{
    m_socket.sendBinaryMessage(bytes);
}

QJsonObject RawImClient::request(const QString& op, const QJsonObject& params, int timeoutMs)
{
    const qint64 id = m_nextId++;
    const QJsonObject frame{{QStringLiteral("type"), QStringLiteral("req")},
                            {QStringLiteral("id"), id},
                            {QStringLiteral("op"), op},
                            {QStringLiteral("params"), params}};
    sendText(QString::fromUtf8(QJsonDocument(frame).toJson(QJsonDocument::Compact)));
    QJsonObject found;
    // A missing frame leaves `found` empty, which the test sees.
    [[maybe_unused]] const bool arrived = QTest::qWaitFor(
        [&] {
            for (qsizetype i = 0; i < m_frames.size(); ++i) {
                const QJsonObject& candidate = m_frames.at(i);
                // Matching the id as well as the type leaves answers to other requests in the list
                // for nextResponse().
                if (candidate.value(QLatin1StringView("type")).toString() == QLatin1String("res") &&
                    candidate.value(QLatin1StringView("id")).toInteger() == id) {
                    found = m_frames.takeAt(i);
                    return true;
                }
            }
            return false;
        },
        timeoutMs);
    return found;
}

QJsonObject RawImClient::nextResponse(int timeoutMs)
{
    QJsonObject found;
    // A missing frame leaves `found` empty, which the test sees.
    [[maybe_unused]] const bool arrived = QTest::qWaitFor(
        [&] {
            for (qsizetype i = 0; i < m_frames.size(); ++i) {
                if (m_frames.at(i).value(QLatin1StringView("type")).toString() ==
                    QLatin1String("res")) {
                    // Taking the frame out keeps the next call from returning it again; the oldest
                    // response goes first.
                    found = m_frames.takeAt(i);
                    return true;
                }
            }
            return false;
        },
        timeoutMs);
    return found;
}

QList<QJsonObject> RawImClient::events() const
{
    QList<QJsonObject> events;
    for (const auto& frame : m_frames) {
        if (frame.value(QLatin1StringView("type")).toString() == QLatin1String("evt")) {
            events.append(frame);
        }
    }
    return events;
}
