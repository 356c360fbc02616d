// The friend-request signal's data on any text: a payload only for a JSON object whose "biz" is
// the signal's, nothing otherwise, and never a throw or a crash.
#include "features/contacts/utils/friend_request_signal.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const auto payload = parseFriendRequestCreatedData(text);
    if (payload) {
        const QJsonDocument document = QJsonDocument::fromJson(text.trimmed().toUtf8());
        if (!document.isObject() || document.object().value(u"biz").toString() !=
                                        QLatin1String("varmesh.friend_request_created")) {
            std::abort(); // a payload from anything but the signal's object
        }
    }
    return 0;
}
