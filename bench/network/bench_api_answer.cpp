// What one backend answer costs the interface thread, on loopback: the real AppApiClient against
// a server that answers with a body of the client's bound (an error envelope, so the masked body
// is logged too, or a success read by a decoder) or offers 64 MB. Printed per case: the whole
// call's time, the longest time the event loop could not run (what the user sees as a frozen
// window) and how far the process's peak memory rose.
// Arguments (optional): rounds per case (default 5).

#include "app/core/network/api_base_url.h"
#include "core/logger/app_logger.h"
#include "core/network/api_exception.h"
#include "core/network/api_limits.h"
#include "core/network/app_api_client.h"
#include "support/temp_preference_store.h"
#include "support/wait_for_task.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

namespace {

// Answers every request with `head` followed by `bodyLength` bytes that `fill` writes, as fast as
// the client takes them.
class AnswerServer final : public QObject {
public:
    using Fill = std::function<QByteArray(qint64 offset, qint64 length)>;

    AnswerServer()
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, this, [this]() {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket,
                                 [this, socket]() { onRequestBytes(socket); });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }

    QString baseUrl() const
    {
        return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort());
    }

    void answerWith(QByteArray head, qint64 bodyLength, Fill fill)
    {
        m_head = std::move(head);
        m_bodyLength = bodyLength;
        m_fill = std::move(fill);
    }

private:
    void onRequestBytes(QTcpSocket* socket)
    {
        QByteArray& seen = m_requests[socket];
        seen += socket->readAll();
        const qsizetype headEnd = seen.indexOf("\r\n\r\n");
        if (headEnd < 0 || socket->property("answered").toBool()) {
            return;
        }
        const QByteArray head = seen.left(headEnd).toLower();
        const qsizetype at = head.indexOf("content-length:");
        const qint64 bodyLength =
            at < 0 ? 0 : head.mid(at + 15, head.indexOf('\r', at) - at - 15).trimmed().toLongLong();
        if (seen.size() < headEnd + 4 + bodyLength) {
            return;
        }
        socket->setProperty("answered", true);
        m_requests.remove(socket);
        socket->write(m_head);
        auto written = std::make_shared<qint64>(0);
        const QPointer<QTcpSocket> guarded(socket);
        const auto more = [guarded, written, length = m_bodyLength, fill = m_fill]() {
            while (guarded && guarded->state() == QAbstractSocket::ConnectedState &&
                   *written < length && guarded->bytesToWrite() < 256 * 1024) {
                const QByteArray piece = fill(*written, qMin<qint64>(64 * 1024, length - *written));
                guarded->write(piece);
                *written += piece.size();
                if (*written == length) {
                    guarded->disconnectFromHost();
                }
            }
        };
        QObject::connect(socket, &QTcpSocket::bytesWritten, socket, more);
        more();
    }

    QTcpServer m_server;
    QHash<QTcpSocket*, QByteArray> m_requests;
    QByteArray m_head;
    qint64 m_bodyLength = 0;
    Fill m_fill;
};

// The peak resident memory of the process so far, in kilobytes.
qint64 peakResidentKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return 0;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:")) {
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
        }
    }
    return 0;
}

// The longest gap between two turns of a 1 ms timer while it runs.
class StallMeter final {
public:
    StallMeter()
    {
        m_timer.setInterval(1);
        QObject::connect(&m_timer, &QTimer::timeout,
                         [this]() { m_longest = std::max(m_longest, m_clock.restart()); });
        m_clock.start();
        m_timer.start();
    }
    qint64 longestMs() const { return m_longest; }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_longest = 0;
};

struct Figures {
    qint64 totalMs = 0;
    qint64 stallMs = 0;
    qint64 peakGrowthKb = 0;
    QString outcome;
};

QJsonObject identity(const QJsonObject& data)
{
    return data;
}

Figures measure(AppApiClient& client)
{
    const qint64 peakBefore = peakResidentKb();
    Figures figures;
    QElapsedTimer clock;
    clock.start();
    {
        StallMeter stalls;
        try {
            waitForTask(client.get(QStringLiteral("/bench"), identity));
            figures.outcome = QStringLiteral("OK");
        } catch (const ApiException& error) {
            figures.outcome = error.code();
        } catch (const std::exception& error) {
            figures.outcome = QString::fromUtf8(error.what());
        }
        figures.stallMs = stalls.longestMs();
    }
    figures.totalMs = clock.elapsed();
    figures.peakGrowthKb = peakResidentKb() - peakBefore;
    return figures;
}

// Every answer closes its connection; without a length, its end is the close.
QByteArray headOf(int status, qint64 contentLength)
{
    QByteArray head = "HTTP/1.1 " + QByteArray::number(status) +
                      " Bench\r\nContent-Type: application/json\r\nConnection: close\r\n";
    if (contentLength >= 0) {
        head += "Content-Length: " + QByteArray::number(contentLength) + "\r\n";
    }
    return head + "\r\n";
}

// An envelope of exactly `length` bytes whose message (or data member) is filler.
AnswerServer::Fill envelopeOf(const QByteArray& before, const QByteArray& after, qint64 length)
{
    return [before, after, length](qint64 offset, qint64 count) {
        QByteArray piece;
        piece.reserve(count);
        for (qint64 at = offset; at < offset + count; ++at) {
            if (at < before.size()) {
                piece += before.at(at);
            } else if (at >= length - after.size()) {
                piece += after.at(at - (length - after.size()));
            } else {
                piece += char('a' + at % 26);
            }
        }
        return piece;
    };
}

void report(const char* name, const QList<Figures>& rounds)
{
    qint64 total = 0;
    qint64 stall = 0;
    qint64 growth = 0;
    for (const Figures& figures : rounds) {
        total = std::max(total, figures.totalMs);
        stall = std::max(stall, figures.stallMs);
        growth = std::max(growth, figures.peakGrowthKb);
    }
    std::printf("%s_outcome %s\n", name, qPrintable(rounds.value(0).outcome));
    std::printf("%s_total_ms_max %lld\n", name, total);
    std::printf("%s_longest_stall_ms_max %lld\n", name, stall);
    std::printf("%s_peak_memory_growth_kb_max %lld\n", name, growth);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 5;
    // Warnings are built and written as in the program, into nothing.
    AppLogger::init([](const QString&) {});

    AnswerServer server;
    useApiBaseUrl(server.baseUrl());
    TempPreferenceStore preferences;
    AppApiClient client(preferences.store(), nullptr);

    const qint64 bound = api_limits::maxAnswerBytes;
    struct Case {
        const char* name;
        QByteArray head;
        qint64 length;
        AnswerServer::Fill fill;
    };
    const QByteArray small = R"({"code":"OK","message":"","data":{}})";
    // The peak memory only rises: the offered answers run first, after a small one has brought
    // the client up.
    const QList<Case> cases{
        {"small_ok_envelope", headOf(200, small.size()), small.size(),
         [small](qint64 offset, qint64 count) { return small.mid(offset, count); }},
        {"offered_64mb_declared", headOf(400, 64 << 20), 64 << 20,
         envelopeOf(R"({"code":"BENCH","message":")", R"("})", 64 << 20)},
        {"offered_64mb_undeclared", headOf(400, -1), 64 << 20,
         envelopeOf(R"({"code":"BENCH","message":")", R"("})", 64 << 20)},
        {"error_envelope_at_bound", headOf(400, bound), bound,
         envelopeOf(R"({"code":"BENCH","message":")", R"("})", bound)},
        {"ok_envelope_at_bound", headOf(200, bound), bound,
         envelopeOf(R"({"code":"OK","message":"","data":{"text":")", R"("}})", bound)},
    };
    for (const Case& benchCase : cases) {
        server.answerWith(benchCase.head, benchCase.length, benchCase.fill);
        QList<Figures> figures;
        for (int round = 0; round < rounds; ++round) {
            figures.append(measure(client));
        }
        report(benchCase.name, figures);
    }
    return 0;
}
