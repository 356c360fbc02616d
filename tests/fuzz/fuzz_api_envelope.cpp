// The envelope rules on any response body: an answer is the data, an ApiException or a
// JsonDecodeError; nothing else may come out, and nothing may crash.
#include "core/network/api_exception.h"
#include "core/network/api_response_decoder.h"
#include "core/network/json_decode_error.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString body = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    bool reportedUndecodable = false;
    try {
        const QJsonObject result = api_response::decodeData(
            body, 200, [&](const QString&) { reportedUndecodable = true; });
        if (reportedUndecodable) {
            std::abort(); // a body reported as undecodable must not succeed
        }
    } catch (const ApiException& error) {
        if (error.code().isEmpty() || error.message().isEmpty() || error.statusCode() != 200) {
            std::abort(); // every failure names a code and a message
        }
        if (reportedUndecodable && error.code() != QLatin1String("INVALID_RESPONSE")) {
            std::abort();
        }
    } catch (const JsonDecodeError&) {
    }
    return 0;
}
