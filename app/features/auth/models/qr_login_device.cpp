/*
 * Reads the desktop's two texts and joins them into the label shown for it.
 */
#include "features/auth/models/qr_login_device.h"

#include "core/network/json_fields.h"

QString QrLoginDevice::label() const
{
    // With os "Linux" and name "Office" the label is "Linux（Office）"; an empty name leaves out the
    // parentheses.
    return name.isEmpty() ? os : os + u"（" + name + u"）";
}

QrLoginDevice QrLoginDevice::fromJson(const QJsonObject& device)
{
    return QrLoginDevice{json_fields::optionalString(device, u"os").value_or(QString()),
                         json_fields::optionalString(device, u"name").value_or(QString())};
}
