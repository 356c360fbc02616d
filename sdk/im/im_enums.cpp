/*
 * Converts group types, join options and member filters between their C++ values and their text
 * names. Both directions of a pair use one source of names, a table or the forward switch, so they
 * agree. An unknown name gives nullopt, and names are matched with case.
 */
#include "im/im_enums.h"

#include <array>
#include <utility>

namespace im {

namespace {

struct GroupTypeEntry {
    const char* name;
    int number;
};

// Found by the stored number, not by position: 4 is the fourth entry, and 3 has none, so
// groupTypeName(3) gives nullopt.
constexpr std::array<GroupTypeEntry, 5> kGroupTypes{{
    {"Public", 0},
    {"Work", 1},
    {"Meeting", 2},
    {"AVChatRoom", 4},
    {"Community", 5},
}};

} // namespace

std::optional<int> groupTypeNumber(const QString& name)
{
    for (const auto& entry : kGroupTypes) {
        if (name == QLatin1String(entry.name)) {
            return entry.number;
        }
    }
    return std::nullopt;
}

std::optional<QString> groupTypeName(int number)
{
    for (const auto& entry : kGroupTypes) {
        if (entry.number == number) {
            return QString::fromLatin1(entry.name);
        }
    }
    return std::nullopt;
}

bool isValidReceiveOption(qint64 value)
{
    // The bounds are the first and last ReceiveOption values and must move when that enum grows.
    return value >= 0 && value <= 4;
}

QString groupAddOptionName(GroupAddOption option)
{
    switch (option) {
    case GroupAddOption::Forbidden:
        return QStringLiteral("forbidden");
    case GroupAddOption::Approval:
        return QStringLiteral("approval");
    case GroupAddOption::Any:
        break;
    }
    // Also reached by a value outside the enum, which therefore reads as "any".
    return QStringLiteral("any");
}

std::optional<GroupAddOption> groupAddOptionFromName(const QString& name)
{
    // Tries each option through the forward function; an option left out of this list could not be
    // read back from its name.
    for (auto option : {GroupAddOption::Forbidden, GroupAddOption::Approval, GroupAddOption::Any}) {
        if (groupAddOptionName(option) == name) {
            return option;
        }
    }
    return std::nullopt;
}

QString memberFilterName(MemberFilter filter)
{
    switch (filter) {
    case MemberFilter::Owner:
        return QStringLiteral("owner");
    case MemberFilter::Ordinary:
        return QStringLiteral("ordinary");
    case MemberFilter::All:
        break;
    }
    return QStringLiteral("all");
}

std::optional<MemberFilter> memberFilterFromName(const QString& name)
{
    for (auto filter : {MemberFilter::All, MemberFilter::Owner, MemberFilter::Ordinary}) {
        if (memberFilterName(filter) == name) {
            return filter;
        }
    }
    return std::nullopt;
}

} // namespace im
