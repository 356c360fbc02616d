#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringDecoder>
#include <QStringList>

// Turns a byte stream into lines: strict UTF-8, a line ends at "\n", "\r\n" or "\r", also when
// the bytes of one character or of "\r\n" arrive in separate chunks.
class Utf8LineSplitter final {
public:
    Utf8LineSplitter();

    // The lines that `bytes` complete. At malformed UTF-8 it answers the lines completed before
    // the malformed one and is `malformed()` from then on: every later call throws
    // TextDecodeError. How the bytes were cut into chunks therefore never changes the lines.
    QStringList feed(QByteArrayView bytes);
    bool malformed() const { return m_malformed; }

    // The end of the stream: the last line when it had no line break. Throws TextDecodeError
    // when the stream ended inside a character or was malformed.
    QStringList finish();

private:
    QStringList splitLines(const QString& text);
    // The text of the whole lines at the start of `bytes` that decode, up to the first that
    // does not.
    static QString decodableLines(QByteArrayView bytes);

    QStringDecoder m_decoder;
    QByteArray m_incompleteTail;
    QString m_partialLine;
    bool m_skipLineFeed = false;
    bool m_atStart = true;
    bool m_malformed = false;
};
