#pragma once

#include <QByteArray>
#include <QIODevice>

// The body of a request that must reach the server at most once (an empty one for a request
// without content). Qt's HTTP layer sends a request again, with the same headers, when the
// connection closes before an answer; with a body it can only do that by rewinding it. This body
// cannot be rewound, so such a request fails instead of arriving twice. Open for reading from the
// start; sequential, so the network layer reads it as it sends.
class OneShotRequestBody final : public QIODevice {
    Q_OBJECT

public:
    explicit OneShotRequestBody(QByteArray bytes, QObject* parent = nullptr);

    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override;
    bool reset() override { return false; }

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 maxSize) override;

private:
    QByteArray m_bytes;
    qsizetype m_position = 0;
};
