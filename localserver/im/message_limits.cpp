/*
 * Measures messages as compact JSON in UTF-8 bytes and reports the first bound that is passed. A
 * merged list never counts towards the record that holds it; `checkTree` measures each list on its
 * own and then goes down into its records. A size exactly at a bound passes.
 */
#include "localserver/im/message_limits.h"

#include "im/im_codes.h"
#include "im/message_json.h"

#include <QJsonDocument>

namespace localserver::im {

namespace {

// Taken by value, because the list is cleared in the copy and the caller's record must keep it.
qint64 sizeWithoutMergedList(::im::MessageRecord record)
{
    if (auto* merger = std::get_if<::im::MergerElem>(&record.element)) {
        merger->messageList.clear();
    }
    return QJsonDocument(::im::messageToJson(record)).toJson(QJsonDocument::Compact).size();
}

} // namespace

::im::ImResult<void> MessageLimits::check(const ::im::MessageRecord& record)
{
    // The size of a `QString` counts UTF-16 units, not bytes: 3000 characters of three bytes each
    // make 9000 bytes, above the 8192 allowed.
    if (record.cloudCustomData.toUtf8().size() > kMaxCloudDataBytes) {
        return ::im::ImResult<void>::failure(::im::code::kTooLarge,
                                             QStringLiteral("cloud data above 8 KiB"));
    }
    if (sizeWithoutMergedList(record) > kMaxMessageBytes) {
        return ::im::ImResult<void>::failure(::im::code::kTooLarge,
                                             QStringLiteral("message above 64 KiB"));
    }
    return ::im::ImResult<void>::success();
}

::im::ImResult<void> MessageLimits::checkMergedList(const QList<::im::MessageRecord>& list)
{
    qint64 total = 0;
    for (const auto& record : list) {
        // The extra byte is the comma between records. Twelve records of 65535 bytes come to
        // 786432, exactly the bound, and pass.
        total += sizeWithoutMergedList(record) + 1;
        if (total > kMaxMergedListBytes) {
            return ::im::ImResult<void>::failure(::im::code::kTooLarge,
                                                 QStringLiteral("merged messages above 768 KiB"));
        }
    }
    return ::im::ImResult<void>::success();
}

::im::ImResult<void> MessageLimits::checkTree(const ::im::MessageRecord& record)
{
    if (const auto checked = check(record); !checked.ok()) {
        return checked;
    }
    const auto* merger = record.elem<::im::MergerElem>();
    if (merger == nullptr) {
        return ::im::ImResult<void>::success();
    }
    if (const auto checked = checkMergedList(merger->messageList); !checked.ok()) {
        return checked;
    }
    for (const auto& inner : merger->messageList) {
        if (const auto checked = checkTree(inner); !checked.ok()) {
            return checked;
        }
    }
    return ::im::ImResult<void>::success();
}

} // namespace localserver::im
