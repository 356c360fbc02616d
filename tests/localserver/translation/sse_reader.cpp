/*
 * Posts a JSON request and splits the answer into events while it streams, stamping each with the
 * milliseconds since the post. The reply's signals drive readLines(), so nothing arrives until the
 * event loop runs: a test calls one of the wait methods first and reads the collected results
 * afterwards.
 */
#include "localserver/translation/sse_reader.h"

#include <QDeadlineTimer>
#include <QJsonDocument>
#include <QNetworkRequest>
#include <QTest>

SseReader::SseReader(QNetworkAccessManager& network, const QUrl& url, const QJsonObject& body,
                     const QString& token)
{
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    request.setRawHeader("Accept", "text/event-stream");
    request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
    m_clock.start();
    m_reply = network.post(request, QJsonDocument(body).toJson(QJsonDocument::Compact));
    QObject::connect(m_reply, &QNetworkReply::readyRead, m_reply, [this] { readLines(); });
    QObject::connect(m_reply, &QNetworkReply::finished, m_reply, [this] {
        // Takes the bytes left since the last readyRead before the end is announced, so a waiter
        // woken by m_ended sees every complete line.
        readLines();
        m_status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        m_contentType = m_reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
        m_error = m_reply->error();
        m_ended = true;
    });
}

SseReader::~SseReader()
{
    // abort() can emit finished(), whose handler uses this object, so it has to happen here while
    // the members still exist.
    if (m_reply) {
        m_reply->abort();
        m_reply->deleteLater();
    }
}

void SseReader::readLines()
{
    if (!m_reply) {
        return;
    }
    // Zero means no headers seen yet; reading them with the first bytes makes the status available
    // in mid-stream.
    if (m_status == 0) {
        m_status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        m_contentType = m_reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
    }
    const QByteArray chunk = m_reply->readAll();
    m_body += chunk;
    m_pending += chunk;
    qsizetype end = 0;
    // A chunk may stop inside a line: "data: {" stays pending until a later chunk brings "}\n",
    // and then gives one event.
    while ((end = m_pending.indexOf('\n')) >= 0) {
        const QByteArray line = m_pending.left(end).trimmed();
        m_pending.remove(0, end + 1);
        if (line.startsWith("data:")) {
            m_events.append(
                {QJsonDocument::fromJson(line.mid(5).trimmed()).object(), m_clock.elapsed()});
        } else if (line.startsWith(':')) {
            m_comments.append(line);
        }
    }
}

bool SseReader::waitForEnd(int timeoutMs)
{
    return QTest::qWaitFor([this] { return m_ended; }, timeoutMs);
}

bool SseReader::waitForEvents(qsizetype count, int timeoutMs)
{
    // The end of the stream also stops the wait, so the count is checked again.
    return QTest::qWaitFor([this, count] { return m_events.size() >= count || m_ended; },
                           timeoutMs) &&
           m_events.size() >= count;
}

void SseReader::abort()
{
    if (m_reply) {
        m_reply->abort();
    }
}

int SseReader::status() const
{
    return m_status;
}

QByteArray SseReader::contentType() const
{
    return m_contentType;
}

QStringList SseReader::types() const
{
    QStringList types;
    for (const Event& event : m_events) {
        types.append(event.json.value(QStringLiteral("type")).toString());
    }
    return types;
}

QString SseReader::deltaText() const
{
    QString text;
    for (const Event& event : m_events) {
        if (event.json.value(QStringLiteral("type")).toString() == u"delta") {
            text += event.json.value(QStringLiteral("text")).toString();
        }
    }
    return text;
}
