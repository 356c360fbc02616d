#pragma once

#include "core/logger/app_logger.h"
#include "core/network/json_decode_error.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <cmath>
#include <optional>

// One page of a contacts list answer: its "items", each decoded on its own, and its "total".
// An entry that cannot be decoded is logged (without its content) and left out, so one bad
// entry never costs the user the rest of the list. An "items" that is not an array fails the
// whole page; a "total" that is not a whole number counts as unknown.
template <class T> struct ContactListPage {
    QList<T> items;
    // Entries the page held, readable or not: how far the next page starts.
    qsizetype received = 0;
    std::optional<qint64> total;

    template <class Decode>
    static ContactListPage decode(const QJsonObject& data, Decode decodeItem,
                                  const QString& entryKind)
    {
        ContactListPage page;
        const QJsonValue items = data.value(u"items");
        if (!items.isUndefined() && !items.isNull() && !items.isArray()) {
            throw JsonDecodeError("\"items\" is not a list");
        }
        const QJsonArray entries = items.toArray();
        page.received = entries.size();
        for (qsizetype index = 0; index < entries.size(); ++index) {
            const QJsonValue entry = entries.at(index);
            try {
                if (!entry.isObject()) {
                    throw JsonDecodeError("the entry is not an object");
                }
                page.items.append(decodeItem(entry.toObject()));
            } catch (const JsonDecodeError& error) {
                AppLogger::w(QStringLiteral("Skipped an unreadable %1 at position %2")
                                 .arg(entryKind)
                                 .arg(index),
                             error);
            }
        }
        const QJsonValue total = data.value(u"total");
        if (total.isDouble()) {
            const double value = total.toDouble();
            // Far beyond any list, and exact in a double.
            constexpr double kLargest = 1e15;
            if (value >= 0 && value <= kLargest && std::floor(value) == value) {
                page.total = static_cast<qint64>(value);
            }
        }
        return page;
    }
};
