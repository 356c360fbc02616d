#pragma once

#include "im/im_enums.h"
#include "localserver/im/im_rows.h"

#include <QString>

#include <optional>

namespace localserver::im {

// Where a page of group members ends, in their order (the owner first, then by joining): the
// `nextSeq` "<owner 0 / others 1>.<join order>" of the last member given, "0" before the first.
// The next page starts after that place, so members who leave or join between two pages move
// no one else past the reader.
struct MemberCursor {
    int rank = -1;
    qint64 joinOrder = 0;

    static int rankOf(const MemberRow& member)
    {
        return member.role == ::im::member_role::kOwner ? 0 : 1;
    }
    static MemberCursor after(const MemberRow& member)
    {
        return {rankOf(member), member.joinOrder};
    }
    static std::optional<MemberCursor> parse(const QString& text)
    {
        if (text == QLatin1String("0"))
            return MemberCursor{};
        const qsizetype dot = text.indexOf(u'.');
        bool rankOk = false;
        bool orderOk = false;
        const int rank = text.left(dot).toInt(&rankOk);
        const qint64 order = dot > 0 ? text.mid(dot + 1).toLongLong(&orderOk) : 0;
        if (dot <= 0 || !rankOk || !orderOk || (rank != 0 && rank != 1))
            return std::nullopt;
        return MemberCursor{rank, order};
    }

    QString text() const { return QString::number(rank) + u'.' + QString::number(joinOrder); }
    // True when `member` comes after this place.
    bool precedes(const MemberRow& member) const
    {
        const int memberRank = rankOf(member);
        return memberRank > rank || (memberRank == rank && member.joinOrder > joinOrder);
    }
};

} // namespace localserver::im
