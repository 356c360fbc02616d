/*
 * Unwraps the scan answer, handing its nested device object to the device's own reader.
 */
#include "features/auth/models/qr_login_scan_result.h"

#include "core/network/json_fields.h"

QrLoginScanResult QrLoginScanResult::fromJson(const QJsonObject& data)
{
    return QrLoginScanResult{QrLoginDevice::fromJson(
        json_fields::optionalObject(data, u"device").value_or(QJsonObject()))};
}
