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

    // The lines that `bytes` complete. Throws TextDecodeError on malformed UTF-8.
    QStringList feed(QByteArrayView bytes);

    // The end of the stream: the last line when it had no line break. Throws TextDecodeError
    // when the stream ended inside a character.
    QStringList finish();

private:
    QStringList splitLines(const QString& text);

    QStringDecoder m_decoder;
    QByteArray m_incompleteTail;
    QString m_partialLine;
    bool m_skipLineFeed = false;
    bool m_atStart = true;
};
