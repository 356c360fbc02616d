#pragma once

#include "localserver/http/api_response.h"
#include "localserver/http/http_writer.h"

#include <QByteArray>
#include <QPointer>
#include <QTcpSocket>

namespace localserver {

// The hook for answers that are written piece by piece, such as server-sent events. A route added
// with ApiRouter::addStream/apiStream gets one; the dispatcher owns it for as long as the handler's
// task runs.
//
//   router.apiStream(HttpMethod::Post, "/translation/sessions/{sessionId}/messages",
//       [this](const ApiRequest& request, StreamResponder& stream) -> QCoro::Task<> {
//           QPointer self(this);
//           const QString user = m_context.authenticate(request); // before begin(): an envelope
//           stream.begin(200, "text/event-stream; charset=utf-8");
//           for (const QByteArray& event : events) {
//               if (!stream.write("data: " + event + "\n\n"))
//                   co_return;                                   // the client went away
//               co_await QCoro::sleepFor(pause);
//               if (!self)
//                   co_return;
//           }
//       });                                                      // finish() runs when it returns
//
// Until begin() is called the handler may still throw ApiError (or call respond()) to answer with
// an ordinary envelope, as the translation client expects for failures before the stream. After
// begin(), the body goes out with chunked transfer encoding, each write() flushed at once; the
// answer ends with finish() (also done by the dispatcher when the handler returns) or, to play a
// broken connection, abort(), which closes the connection without the final chunk. An exception
// after begin() aborts the connection.
class StreamResponder {
public:
    StreamResponder(QTcpSocket* socket, QByteArray requestId);

    bool isConnected() const;
    bool hasBegun() const { return m_begun; }
    bool isFinished() const { return m_finished; }
    int status() const { return m_status; }

    void begin(int status, const QByteArray& contentType, const HttpWriter::Headers& headers = {});
    // False when the connection is gone (or the answer was already ended).
    bool write(const QByteArray& data);
    void finish();
    void abort();
    // An ordinary complete answer instead of a stream; only before begin().
    void respond(const ApiResponse& response);

private:
    QPointer<QTcpSocket> m_socket;
    QByteArray m_requestId;
    int m_status = 0;
    bool m_begun = false;
    bool m_finished = false;
};

} // namespace localserver
