#pragma once

#include <QNetworkReply>
#include <QString>

#include <stdexcept>

// The request got no HTTP answer (refused, reset, no route) or the connection broke while the
// answer was read.
class ApiTransportError : public std::runtime_error {
public:
    ApiTransportError(QNetworkReply::NetworkError error, const QString& description)
        : std::runtime_error(description.toStdString())
        , m_error(error)
    {}

    QNetworkReply::NetworkError error() const { return m_error; }

private:
    QNetworkReply::NetworkError m_error;
};
