/*
 * Turns report reasons into the backend's texts through a switch and lists them by hand, so a new
 * enumerator needs an entry in both functions.
 */
#include "features/chat/models/chat_report_reason.h"

namespace chat_report_reason {

QString name(ChatReportReason reason)
{
    switch (reason) {
    case ChatReportReason::spam:
        return QStringLiteral("spam");
    case ChatReportReason::harassment:
        return QStringLiteral("harassment");
    case ChatReportReason::fraud:
        return QStringLiteral("fraud");
    case ChatReportReason::explicit_:
        return QStringLiteral("explicit");
    case ChatReportReason::illegal:
        return QStringLiteral("illegal");
    case ChatReportReason::other:
        return QStringLiteral("other");
    }
    // Reached only by a value outside the enumerators, such as a cast integer. The switch has no
    // default, so compilers can warn about a missing case.
    return QStringLiteral("other");
}

QList<ChatReportReason> all()
{
    return {ChatReportReason::spam,      ChatReportReason::harassment, ChatReportReason::fraud,
            ChatReportReason::explicit_, ChatReportReason::illegal,    ChatReportReason::other};
}

} // namespace chat_report_reason
