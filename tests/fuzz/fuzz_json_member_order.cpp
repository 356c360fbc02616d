// The member order reader on any text: never a crash, and on a text that is one JSON object the
// names it reads at the top are exactly the object's member names, each once; one step down, the
// names of a member that holds an object are among those it reads there.
#include "core/network/json_member_order.h"
#include "core/network/json_text.h"

#include <QJsonObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const QStringList top = json_member_order::keysAt(text, {});
    const json_text::ParseResult parsed = json_text::parse(text);
    if (!parsed.value || !parsed.value->isObject()) {
        return 0;
    }
    const QJsonObject object = parsed.value->toObject();
    const QStringList names = object.keys();
    if (QSet<QString>(top.begin(), top.end()) != QSet<QString>(names.begin(), names.end()) ||
        top.size() != names.size()) {
        std::abort();
    }
    for (const QString& name : names) {
        if (!object.value(name).isObject()) {
            continue;
        }
        const QStringList inner = json_member_order::keysAt(text, {name});
        const QSet<QString> read(inner.begin(), inner.end());
        for (const QString& innerName : object.value(name).toObject().keys()) {
            if (!read.contains(innerName)) {
                std::abort();
            }
        }
    }
    return 0;
}
