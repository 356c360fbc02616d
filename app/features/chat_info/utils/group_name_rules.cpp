/*
 * Applies the length limit for group names and builds a default name out of member names. The
 * limit counts user-perceived characters and comes from the im constants, while the default name
 * is bounded in UTF-8 bytes, so the two bounds are independent.
 */
#include "features/chat_info/utils/group_name_rules.h"

#include "core/l10n/grapheme_text.h"
#include "im/group_manager.h"

namespace group_name_rules {

namespace {

constexpr int kDefaultNameBytes = 30;
// Takes 3 bytes in UTF-8, so each joint uses up a tenth of the 30 bytes.
const QString kSeparator = QStringLiteral("\u3001");

} // namespace

int maxCharacters()
{
    return im::kMaxGroupNameCharacters;
}

int characterCount(const QString& text)
{
    return im::userPerceivedLength(text);
}

bool isWithinLimit(const QString& name)
{
    return im::isGroupNameWithinLimit(name);
}

QString cutToLimit(const QString& text)
{
    return grapheme_text::first(text, im::kMaxGroupNameCharacters);
}

QString truncateUtf8(const QString& text, int maxBytes)
{
    if (text.toUtf8().size() <= maxBytes) {
        return text;
    }
    QString result;
    int bytes = 0;
    for (qsizetype i = 0; i < text.size();) {
        // A surrogate pair is one code point in two UTF-16 units, so both are measured and copied
        // together or not at all.
        const bool pair =
            text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate();
        const QString point = text.mid(i, pair ? 2 : 1);
        const int length = static_cast<int>(point.toUtf8().size());
        if (bytes + length > maxBytes) {
            break;
        }
        bytes += length;
        result += point;
        i += point.size();
    }
    return result;
}

QString defaultGroupName(const QStringList& names)
{
    QStringList kept;
    for (const QString& name : names) {
        if (!name.trimmed().isEmpty()) {
            kept.append(name.trimmed());
        }
    }
    QString result;
    for (const QString& name : std::as_const(kept)) {
        const QString candidate = result.isEmpty() ? name : result + kSeparator + name;
        if (candidate.toUtf8().size() > kDefaultNameBytes) {
            break;
        }
        result = candidate;
    }
    // Reached when the first name alone is over the bound. Passing it on lets truncateUtf8 shorten
    // it: eleven 3-byte characters (33 bytes) become ten.
    if (result.isEmpty() && !kept.isEmpty()) {
        result = kept.first();
    }
    return truncateUtf8(result, kDefaultNameBytes);
}

} // namespace group_name_rules
