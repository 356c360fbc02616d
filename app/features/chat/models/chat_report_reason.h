#pragma once

#include <QList>
#include <QObject>
#include <QString>

// Why a user reports the partner of a one-to-one chat, in the order the report page lists them.
namespace chat_report_reason {
Q_NAMESPACE

enum class ChatReportReason { spam, harassment, fraud, explicit_, illegal, other };
Q_ENUM_NS(ChatReportReason)

// The text the backend receives: the reason's name ("explicit" for `explicit_`).
QString name(ChatReportReason reason);

// Every reason, in the listing order.
QList<ChatReportReason> all();

} // namespace chat_report_reason

using ChatReportReason = chat_report_reason::ChatReportReason;
