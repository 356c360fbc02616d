#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringView>

#include <functional>

// The envelope rules applied to the text of a response body.
namespace api_response {

// The data of a successful answer. A body that is not a JSON object throws
// ApiException("INVALID_RESPONSE", "invalid response body", statusCode) after `onUndecodable`
// got the reason; a failed envelope throws its ApiException; members of the wrong type throw
// JsonDecodeError.
QJsonObject decodeData(QStringView body, int statusCode,
                       const std::function<void(const QString& reason)>& onUndecodable = {});

} // namespace api_response
