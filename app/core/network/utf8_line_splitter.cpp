#include "core/network/utf8_line_splitter.h"

#include "core/network/text_decode_error.h"

namespace {

// Length of the UTF-8 sequence that `lead` begins, or 0 when it is no lead byte.
int sequenceLength(uchar lead)
{
    if (lead < 0x80) {
        return 1;
    }
    if ((lead & 0xE0) == 0xC0) {
        return 2;
    }
    if ((lead & 0xF0) == 0xE0) {
        return 3;
    }
    if ((lead & 0xF8) == 0xF0) {
        return 4;
    }
    return 0;
}

// How many bytes at the end of `bytes` begin a character that is not complete yet.
qsizetype incompleteTailLength(QByteArrayView bytes)
{
    const qsizetype size = bytes.size();
    for (qsizetype back = 1; back <= 3 && back <= size; ++back) {
        const auto byte = static_cast<uchar>(bytes.at(size - back));
        if ((byte & 0xC0) == 0x80) {
            continue; // a continuation byte: look further back for its lead
        }
        const int length = sequenceLength(byte);
        return length > back ? back : 0;
    }
    return 0;
}

} // namespace

Utf8LineSplitter::Utf8LineSplitter()
    // Each decoded piece holds whole characters; Stateless makes a broken one an error, and a
    // BOM later in the stream is a character like any other.
    : m_decoder(QStringDecoder::Utf8,
                QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom)
{}

QStringList Utf8LineSplitter::feed(QByteArrayView bytes)
{
    if (m_malformed) {
        throw TextDecodeError("the event stream is not valid UTF-8");
    }
    QByteArray pending = m_incompleteTail + bytes.toByteArray();
    const qsizetype tail = incompleteTailLength(pending);
    m_incompleteTail = pending.right(tail);
    pending.chop(tail);
    QString text = m_decoder.decode(pending);
    if (m_decoder.hasError()) {
        m_malformed = true;
        m_incompleteTail.clear();
        text = decodableLines(pending);
    }
    if (m_atStart && !text.isEmpty()) {
        m_atStart = false;
        if (text.front() == QChar(0xFEFF)) {
            text.remove(0, 1);
        }
    }
    return splitLines(text);
}

QStringList Utf8LineSplitter::finish()
{
    if (m_malformed) {
        throw TextDecodeError("the event stream is not valid UTF-8");
    }
    if (!m_incompleteTail.isEmpty()) {
        m_incompleteTail.clear();
        throw TextDecodeError("the event stream ended inside a UTF-8 character");
    }
    QStringList lines;
    if (!m_partialLine.isEmpty()) {
        lines.append(std::exchange(m_partialLine, QString()));
    }
    return lines;
}

QString Utf8LineSplitter::decodableLines(QByteArrayView bytes)
{
    // A line feed is one byte that never occurs inside a UTF-8 character, so the lines can be
    // decoded one by one.
    QString text;
    qsizetype start = 0;
    for (qsizetype end = bytes.indexOf('\n'); end >= 0; end = bytes.indexOf('\n', start)) {
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless |
                                                         QStringDecoder::Flag::ConvertInitialBom);
        const QString line = decoder.decode(bytes.sliced(start, end + 1 - start));
        if (decoder.hasError()) {
            break;
        }
        text += line;
        start = end + 1;
    }
    return text;
}

QStringList Utf8LineSplitter::splitLines(const QString& text)
{
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (m_skipLineFeed) {
            m_skipLineFeed = false;
            if (c == u'\n') {
                start = i + 1;
                continue;
            }
        }
        if (c != u'\n' && c != u'\r') {
            continue;
        }
        lines.append(m_partialLine + QStringView(text).sliced(start, i - start));
        m_partialLine.clear();
        m_skipLineFeed = c == u'\r';
        start = i + 1;
    }
    m_partialLine += QStringView(text).sliced(start);
    return lines;
}
