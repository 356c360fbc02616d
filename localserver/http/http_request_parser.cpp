/*
 * Turns a connection's bytes into one request through a small state machine driven by feed(). Head
 * bytes gather in a buffer until the empty line, are then checked line by line, and the parser
 * stops at HeadComplete. It takes nothing more until the caller has read the head and called
 * acceptBody(), which sets the size bound and picks the length or chunk reader. Any broken rule
 * goes through fail(), after which feed() takes nothing until reset(). Since feed() may take fewer
 * bytes than offered, the caller must keep the rest and look at the state after each call.
 */
#include "localserver/http/http_request_parser.h"

#include <algorithm>

namespace localserver {

namespace {

const QByteArrayView kHeadEnd("\r\n\r\n");
const QByteArrayView kLineEnd("\r\n");

// RFC 9110 token characters (methods and header names).
bool isTokenChar(char c)
{
    if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))
        return true;
    return QByteArrayView("!#$%&'*+-.^_`|~").contains(c);
}

bool isToken(QByteArrayView text)
{
    // The emptiness test is needed because all_of is true for an empty range.
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), isTokenChar);
}

// Visible ASCII: what a request target may hold.
bool isTargetText(QByteArrayView text)
{
    // Bytes from 0x80 up fail whether char is signed or not: they are either negative or above
    // 0x7f.
    return std::all_of(text.begin(), text.end(), [](char c) { return c > 0x20 && c < 0x7f; });
}

// A field value may hold anything but control characters (a tab is allowed).
bool isFieldValue(QByteArrayView text)
{
    return std::all_of(text.begin(), text.end(), [](char c) {
        // Compared as unsigned, so that bytes from 0x80 up pass; as a signed char they would be
        // negative and fail the 0x20 test.
        const auto byte = static_cast<unsigned char>(c);
        return byte == '\t' || (byte >= 0x20 && byte != 0x7f);
    });
}

QByteArrayView trimmedBlanks(QByteArrayView text)
{
    while (!text.isEmpty() && (text.front() == ' ' || text.front() == '\t'))
        text = text.sliced(1);
    while (!text.isEmpty() && (text.back() == ' ' || text.back() == '\t'))
        text.chop(1);
    return text;
}

// The comma-separated tokens of a header's values, in lower case.
QList<QByteArray> tokensOf(const HttpRequestParser::Head& head, QByteArrayView name)
{
    QList<QByteArray> tokens;
    // Repeated headers are read as one list, and empty parts are dropped: "keep-alive, , Upgrade"
    // gives "keep-alive" and "upgrade".
    for (const auto& [headerName, value] : head.headers) {
        if (headerName != name)
            continue;
        for (const QByteArray& part : value.split(','))
            if (const QByteArrayView token = trimmedBlanks(part); !token.isEmpty())
                tokens.append(token.toByteArray().toLower());
    }
    return tokens;
}

} // namespace

QByteArray HttpRequestParser::Head::header(QByteArrayView lowerCaseName) const
{
    // An exact comparison is enough because parseHeaderLine() stores names in lower case; a name
    // passed with capitals would find nothing.
    for (const auto& [name, value] : headers)
        if (name == lowerCaseName)
            return value;
    return {};
}

qsizetype HttpRequestParser::feed(QByteArrayView data)
{
    switch (m_state) {
    case State::ReadingHead:
        return feedHead(data);
    case State::ReadingBody:
        return m_head.bodyKind == BodyKind::Chunked ? feedChunkedBody(data) : feedLengthBody(data);
    // Returning 0 here means the caller has to act (acceptBody, reset or an answer), so a loop
    // that feeds until its data is gone must also watch the state.
    case State::HeadComplete:
    case State::Complete:
    case State::Failed:
        return 0;
    }
    return 0;
}

qsizetype HttpRequestParser::feedHead(QByteArrayView data)
{
    qsizetype taken = 0;
    // Empty lines before a request line are tolerated (some clients send one after a body).
    if (m_headBuffer.isEmpty()) {
        // These bytes count as taken but are not stored, so they use up none of the head's
        // allowance and hasStarted() stays false.
        while (taken < data.size() && (data[taken] == '\r' || data[taken] == '\n'))
            ++taken;
    }
    // The buffer can't pass kMaxHeadBytes, however much is offered at once.
    const qsizetype room = kMaxHeadBytes - m_headBuffer.size();
    const qsizetype offered = std::min(data.size() - taken, room);
    m_headBuffer.append(data.sliced(taken, offered));
    // Steps back three bytes, since the four-byte end mark may be split between two calls. With
    // 100 bytes already searched, the search resumes at 97 and doesn't scan the whole head again.
    const qsizetype searchFrom = std::max<qsizetype>(0, m_headScanned - (kHeadEnd.size() - 1));
    const qsizetype end = QByteArrayView(m_headBuffer).indexOf(kHeadEnd, searchFrom);
    if (end < 0) {
        m_headScanned = m_headBuffer.size();
        if (m_headBuffer.size() >= kMaxHeadBytes)
            fail(431, "the request head is too large");
        return taken + offered;
    }
    const qsizetype headSize = end + kHeadEnd.size();
    // Bytes appended past the end of the head are cut off and left out of the count. If 90 bytes
    // were buffered, 40 are offered and the head ends at 110, then 20 are unused and 20 are
    // reported as taken.
    const qsizetype unused = m_headBuffer.size() - headSize;
    m_headBuffer.truncate(headSize);
    // Keeps the last line's CRLF, so that the search for a line end in parseHead() succeeds for
    // every line.
    parseHead(QByteArrayView(m_headBuffer).first(end + kLineEnd.size()));
    return taken + offered - unused;
}

void HttpRequestParser::parseHead(QByteArrayView head)
{
    // `head` is every line with its CRLF, without the empty line that ends it.
    qsizetype start = 0;
    bool first = true;
    while (start < head.size()) {
        const qsizetype end = head.indexOf(kLineEnd, start);
        const QByteArrayView line = head.sliced(start, end - start);
        // Lines are split only at a full CRLF. A lone LF, as in "A: 1\nB: 2", could be read as two
        // headers by another program, so it is refused and not guessed at.
        if (line.contains('\r') || line.contains('\n')) {
            fail(400, "a bare CR or LF in the request head");
            return;
        }
        if (!(first ? parseRequestLine(line) : parseHeaderLine(line)))
            return;
        first = false;
        start = end + kLineEnd.size();
    }
    if (finishHeaders())
        m_state = State::HeadComplete;
}

bool HttpRequestParser::parseRequestLine(QByteArrayView line)
{
    // In "GET /a HTTP/1.1" the spaces are at 3 and 6, so the target is "/a". Any further space
    // falls inside the target, where isTargetText() refuses it.
    const qsizetype firstSpace = line.indexOf(' ');
    const qsizetype lastSpace = line.lastIndexOf(' ');
    if (firstSpace <= 0 || lastSpace <= firstSpace + 1) {
        fail(400, "a malformed request line");
        return false;
    }
    const QByteArrayView method = line.first(firstSpace);
    const QByteArrayView target = line.sliced(firstSpace + 1, lastSpace - firstSpace - 1);
    const QByteArrayView version = line.sliced(lastSpace + 1);
    if (!isToken(method) || !isTargetText(target) || !target.startsWith('/')) {
        fail(400, "a malformed request line");
        return false;
    }
    // The length is tested first, which keeps the fixed positions below in range: 5 is the major
    // digit, 6 the dot, 7 the minor digit.
    if (version.size() != 8 || !version.startsWith("HTTP/") || version[6] != '.' ||
        version[5] < '0' || version[5] > '9' || version[7] < '0' || version[7] > '9') {
        fail(400, "a malformed HTTP version");
        return false;
    }
    if (version[5] != '1') {
        fail(505, "only HTTP/1.x is served");
        return false;
    }
    m_head.method = method.toByteArray();
    m_head.target = target.toByteArray();
    m_head.minorVersion = version[7] - '0';
    return true;
}

bool HttpRequestParser::parseHeaderLine(QByteArrayView line)
{
    const qsizetype colon = line.indexOf(':');
    // A blank before the colon, as in "Host : x", makes the name no token and is refused as well.
    // An empty value is allowed.
    if (colon <= 0 || !isToken(line.first(colon))) {
        // Also a continuation line (obsolete folding), which a server must refuse or unfold.
        fail(400, "a malformed header line");
        return false;
    }
    const QByteArrayView value = trimmedBlanks(line.sliced(colon + 1));
    if (!isFieldValue(value)) {
        fail(400, "a control character in a header value");
        return false;
    }
    // Checked before the append, so the hundredth header is kept and the next one fails.
    if (m_head.headers.size() >= kMaxHeaderCount) {
        fail(431, "too many headers");
        return false;
    }
    m_head.headers.append({line.first(colon).toByteArray().toLower(), value.toByteArray()});
    return true;
}

bool HttpRequestParser::finishHeaders()
{
    QByteArray length;
    bool hasLength = false;
    // Walks all headers, not just the first match, to notice repeats. Equal repeats pass, compared
    // as text: "5" and "05" conflict.
    for (const auto& [name, value] : std::as_const(m_head.headers)) {
        if (name != "content-length")
            continue;
        // Two lengths that differ would let two readers of one stream see two requests.
        if (hasLength && value != length) {
            fail(400, "conflicting Content-Length headers");
            return false;
        }
        length = value;
        hasLength = true;
    }
    // Asked apart from the token list, because a Transfer-Encoding header with an empty value
    // gives no tokens but must still be refused, not read as a request without a body.
    const bool hasCoding =
        std::any_of(m_head.headers.cbegin(), m_head.headers.cend(),
                    [](const auto& header) { return header.first == "transfer-encoding"; });
    if (hasCoding) {
        const QList<QByteArray> codings = tokensOf(m_head, "transfer-encoding");
        if (hasLength) {
            fail(400, "both Content-Length and Transfer-Encoding");
            return false;
        }
        if (codings != QList<QByteArray>{"chunked"}) {
            fail(501, "only the chunked transfer coding is understood");
            return false;
        }
        if (m_head.minorVersion == 0) {
            fail(400, "Transfer-Encoding in an HTTP/1.0 request");
            return false;
        }
        m_head.bodyKind = BodyKind::Chunked;
    } else if (hasLength) {
        // Eighteen digits always fit in a qint64, so the conversion below can't overflow. Signs,
        // blanks and lists such as "5, 5" fail the digit test.
        if (length.isEmpty() || length.size() > 18 ||
            !std::all_of(length.begin(), length.end(),
                         [](char c) { return c >= '0' && c <= '9'; })) {
            fail(400, "a malformed Content-Length");
            return false;
        }
        m_head.contentLength = length.toLongLong();
        // A length of 0 counts as no body, so acceptBody() completes the request at once; the
        // length reader is only entered with bytes to wait for.
        m_head.bodyKind = m_head.contentLength > 0 ? BodyKind::Length : BodyKind::None;
    }

    const QList<QByteArray> connection = tokensOf(m_head, "connection");
    // HTTP/1.1 connections stay open unless "close" is sent; HTTP/1.0 ones close unless
    // "keep-alive" is sent.
    m_head.keepAlive = m_head.minorVersion >= 1 ? !connection.contains("close")
                                                : connection.contains("keep-alive");
    const QByteArray expectation = m_head.header("expect").toLower();
    if (expectation == "100-continue") {
        m_head.expectsContinue = true;
    } else if (!expectation.isEmpty()) {
        fail(417, "an expectation this server cannot meet");
        return false;
    }
    // Both headers are needed: an Upgrade header that Connection doesn't name is ignored.
    m_head.upgradeToWebSocket =
        connection.contains("upgrade") && tokensOf(m_head, "upgrade").contains("websocket");
    return true;
}

void HttpRequestParser::acceptBody(qint64 maxBodyBytes)
{
    // A call in another state changes nothing, so the bound can't be moved once the body has
    // begun.
    if (m_state != State::HeadComplete)
        return;
    m_maxBodyBytes = std::max<qint64>(0, maxBodyBytes);
    switch (m_head.bodyKind) {
    case BodyKind::None:
        m_state = State::Complete;
        return;
    case BodyKind::Length:
        if (m_head.contentLength > m_maxBodyBytes) {
            fail(413, "the body is larger than this request may carry");
            return;
        }
        // Reserved only after the length has passed the bound, so a declared size alone can't
        // claim more memory than the caller allowed.
        m_body.reserve(qsizetype(m_head.contentLength));
        break;
    case BodyKind::Chunked:
        // The chunk state is set here and not in reset(), so each chunked body starts by expecting
        // a size line.
        m_chunkState = ChunkState::Size;
        m_line.clear();
        break;
    }
    m_state = State::ReadingBody;
}

qsizetype HttpRequestParser::feedLengthBody(QByteArrayView data)
{
    // Takes no more than the body still lacks. With a length of 10 and 8 bytes held, an offer of 5
    // takes 2 and leaves 3 to the caller for the next request.
    const qsizetype taken =
        qsizetype(std::min<qint64>(data.size(), m_head.contentLength - m_body.size()));
    m_body.append(data.first(taken));
    if (m_body.size() == m_head.contentLength)
        m_state = State::Complete;
    return taken;
}

qsizetype HttpRequestParser::feedChunkedBody(QByteArrayView data)
{
    qsizetype taken = 0;
    // The state test ends the loop after the last trailer line and after any failure, including
    // one from startChunk(), whose result is not looked at here.
    while (taken < data.size() && m_state == State::ReadingBody) {
        const QByteArrayView rest = data.sliced(taken);
        if (m_chunkState == ChunkState::Data) {
            const qsizetype part = qsizetype(std::min<qint64>(rest.size(), m_chunkRemaining));
            m_body.append(rest.first(part));
            m_chunkRemaining -= part;
            taken += part;
            if (m_chunkRemaining == 0)
                m_chunkState = ChunkState::DataEnd;
            continue;
        }
        // The other states read one line (DataEnd: the CRLF after the data).
        const qsizetype newline = rest.indexOf('\n');
        // A line may arrive in pieces: each piece is added to m_line, and the line is handled once
        // its LF has come.
        const qsizetype part = newline < 0 ? rest.size() : newline + 1;
        // Trailer lines share one allowance: after 8000 bytes of them, the next may have 192 with
        // its CRLF. Size lines and the line end after data get the full bound each time.
        const qsizetype bound = m_chunkState == ChunkState::Trailer
                                    ? kMaxTrailerBytes - m_trailerBytes
                                    : kMaxChunkLineBytes;
        // Tested before the append, so an endless line is stopped without being stored past its
        // bound.
        if (m_line.size() + part > bound) {
            fail(m_chunkState == ChunkState::Trailer ? 431 : 400, "a chunk line is too long");
            break;
        }
        m_line.append(rest.first(part));
        taken += part;
        if (newline < 0)
            break;
        if (!m_line.endsWith("\r\n")) {
            fail(400, "a chunk line without CRLF");
            break;
        }
        const QByteArrayView line = QByteArrayView(m_line).chopped(kLineEnd.size());
        switch (m_chunkState) {
        case ChunkState::Size:
            startChunk(line);
            break;
        case ChunkState::DataEnd:
            if (!line.isEmpty())
                fail(400, "chunk data longer than its size");
            m_chunkState = ChunkState::Size;
            break;
        case ChunkState::Trailer:
            // Trailer lines are counted and then dropped; they never join the head's headers. The
            // empty one ends the request.
            m_trailerBytes += m_line.size();
            if (line.isEmpty())
                m_state = State::Complete;
            break;
        case ChunkState::Data:
            break;
        }
        // Cleared only now, since `line` is a view into this buffer.
        m_line.clear();
    }
    return taken;
}

bool HttpRequestParser::startChunk(QByteArrayView line)
{
    // Extensions after the semicolon are ignored: "1A;x=1" is a chunk of 26 bytes.
    const qsizetype extension = line.indexOf(';');
    const QByteArrayView digits = trimmedBlanks(extension < 0 ? line : line.first(extension));
    const bool hex = std::all_of(digits.begin(), digits.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    });
    // Fifteen hex digits are 60 bits, which a qint64 holds, so the conversion can't overflow.
    if (digits.isEmpty() || digits.size() > 15 || !hex) {
        fail(400, "a malformed chunk size");
        return false;
    }
    const qint64 size = digits.toByteArray().toLongLong(nullptr, 16);
    if (size == 0) {
        m_chunkState = ChunkState::Trailer;
        m_trailerBytes = 0;
        return true;
    }
    // Written as a subtraction so that a huge size can't overflow a sum. With a bound of 100 and
    // 90 bytes held, a chunk of 16 exceeds the 10 left and fails before its data is read.
    if (size > m_maxBodyBytes - m_body.size()) {
        fail(413, "the body is larger than this request may carry");
        return false;
    }
    m_chunkRemaining = size;
    m_chunkState = ChunkState::Data;
    return true;
}

void HttpRequestParser::reset()
{
    // Drops all that belongs to the last request, so a body still wanted must be fetched with
    // takeBody() first.
    m_state = State::ReadingHead;
    m_head = Head();
    m_headBuffer.clear();
    m_headScanned = 0;
    // A large body's memory goes with its request.
    m_body = QByteArray();
    m_maxBodyBytes = 0;
    m_line.clear();
    m_chunkRemaining = 0;
    m_trailerBytes = 0;
    m_failureStatus = 0;
    m_failureReason.clear();
}

void HttpRequestParser::fail(int status, const char* reason)
{
    // Only records the outcome. Callers must still return or break themselves, and the caller of
    // feed() answers with the status kept here.
    m_state = State::Failed;
    m_failureStatus = status;
    m_failureReason = reason;
}

} // namespace localserver
