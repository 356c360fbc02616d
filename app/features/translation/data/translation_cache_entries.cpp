/*
 * Keeps translations as key and text pairs in order of insertion, with an index from key to
 * position for quick lookup. decode() reads the stored JSON strictly and feeds the pairs through
 * set(), and encode() writes them back in the same order. That order decides what trimTo() drops,
 * so it has to survive storing and loading. Whatever moves positions must rebuild the index, or
 * lookups would return another key's text.
 */
#include "features/translation/data/translation_cache_entries.h"

namespace {

// A strict reader of the one shape the cache is stored in: {"key": "text", ...}. Qt's JSON
// object sorts its members, and the cache's order is its eviction order, so the members are
// read here in the order they were written.
class FlatJsonObjectReader {
public:
    // Only a view is kept, so the string must outlive the reader.
    explicit FlatJsonObjectReader(QStringView text)
        : m_text(text)
    {}

    // Succeeds only if the whole text is one object. After a failure `members` may hold the pairs
    // read so far, so the caller must discard it.
    bool read(QList<std::pair<QString, QString>>& members)
    {
        skipBlanks();
        if (!consume(u'{')) {
            return false;
        }
        skipBlanks();
        if (!consume(u'}')) {
            do {
                skipBlanks();
                // After a comma another key must follow, so {"a":"b",} is refused.
                std::optional<QString> key = readString();
                skipBlanks();
                if (!key || !consume(u':')) {
                    return false;
                }
                skipBlanks();
                // Values must be strings: a number, null or nested object fails the whole read.
                std::optional<QString> value = readString();
                if (!value) {
                    return false;
                }
                members.append({std::move(*key), std::move(*value)});
                skipBlanks();
            } while (consume(u','));
            if (!consume(u'}')) {
                return false;
            }
        }
        skipBlanks();
        // Anything but blanks after the closing brace is an error.
        return m_pos == m_text.size();
    }

private:
    void skipBlanks()
    {
        while (m_pos < m_text.size()) {
            const char16_t unit = m_text[m_pos].unicode();
            if (unit != u' ' && unit != u'\t' && unit != u'\n' && unit != u'\r') {
                return;
            }
            ++m_pos;
        }
    }

    // Moves on only on a match, so a failed try leaves the position for the next check.
    bool consume(char16_t expected)
    {
        if (m_pos < m_text.size() && m_text[m_pos].unicode() == expected) {
            ++m_pos;
            return true;
        }
        return false;
    }

    // Returns the unescaped text with the position after the closing quote, or none if the string
    // is malformed or never closed.
    std::optional<QString> readString()
    {
        if (!consume(u'"')) {
            return std::nullopt;
        }
        QString out;
        while (m_pos < m_text.size()) {
            const char16_t unit = m_text[m_pos++].unicode();
            if (unit == u'"') {
                return out;
            }
            // JSON does not allow raw control characters inside a string; they have to be escaped.
            if (unit < 0x20) {
                return std::nullopt;
            }
            if (unit != u'\\') {
                out += QChar(unit);
                continue;
            }
            // A backslash as the last character has nothing to escape.
            if (m_pos >= m_text.size()) {
                return std::nullopt;
            }
            const char16_t escape = m_text[m_pos++].unicode();
            switch (escape) {
            case u'"':
            case u'\\':
            case u'/':
                out += QChar(escape);
                break;
            case u'b':
                out += u'\b';
                break;
            case u'f':
                out += u'\f';
                break;
            case u'n':
                out += u'\n';
                break;
            case u'r':
                out += u'\r';
                break;
            case u't':
                out += u'\t';
                break;
            case u'u': {
                if (m_pos + 4 > m_text.size()) {
                    return std::nullopt;
                }
                // Exactly four hex digits: a number parser would also take blanks and signs.
                char16_t code = 0;
                for (const QChar digit : m_text.mid(m_pos, 4)) {
                    const int value = hexValue(digit.unicode());
                    if (value < 0) {
                        return std::nullopt;
                    }
                    // For "00e9" the value goes 0, 0, 14, then 14 * 16 + 9 = 233, which is "é".
                    code = char16_t(code * 16 + value);
                }
                // A character outside the basic plane comes as two escapes; appending both units
                // in turn forms the pair again.
                out += QChar(code);
                m_pos += 4;
                break;
            }
            default:
                return std::nullopt;
            }
        }
        return std::nullopt;
    }

    static int hexValue(char16_t unit)
    {
        if (unit >= u'0' && unit <= u'9') {
            return unit - u'0';
        }
        if (unit >= u'a' && unit <= u'f') {
            return unit - u'a' + 10;
        }
        if (unit >= u'A' && unit <= u'F') {
            return unit - u'A' + 10;
        }
        return -1;
    }

    QStringView m_text;
    qsizetype m_pos = 0;
};

// Appends `text` as a quoted JSON string that readString() turns back into the same units.
void appendJsonString(QString& out, const QString& text)
{
    out += u'"';
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t unit = text[i].unicode();
        // `continue` here goes on with the next character of the loop, past the surrogate check
        // below.
        switch (unit) {
        case u'"':
            out += u"\\\"";
            continue;
        case u'\\':
            out += u"\\\\";
            continue;
        case u'\n':
            out += u"\\n";
            continue;
        case u'\r':
            out += u"\\r";
            continue;
        case u'\t':
            out += u"\\t";
            continue;
        default:
            break;
        }
        // A surrogate is written as it stands only beside its other half. A lone one is escaped,
        // since it has no valid UTF-8 form and would be lost in a conversion.
        const bool pairedHigh =
            QChar::isHighSurrogate(unit) && i + 1 < size && text[i + 1].isLowSurrogate();
        const bool pairedLow =
            QChar::isLowSurrogate(unit) && i > 0 && text[i - 1].isHighSurrogate();
        if (unit < 0x20 || (QChar::isSurrogate(unit) && !pairedHigh && !pairedLow)) {
            out += QStringLiteral("\\u%1").arg(int(unit), 4, 16, QLatin1Char('0'));
        } else {
            out += QChar(unit);
        }
    }
    out += u'"';
}

} // namespace

// None for malformed text, while "{}" gives an empty cache.
std::optional<TranslationCacheEntries> TranslationCacheEntries::decode(const QString& json)
{
    TranslationCacheEntries cache;
    QList<std::pair<QString, QString>> members;
    if (!FlatJsonObjectReader(json).read(members)) {
        return std::nullopt;
    }
    for (auto& [key, text] : members) {
        // A repeated key keeps its first place and takes the last text: a=1, b=2, a=3 loads as
        // a=3, b=2.
        cache.set(key, text);
    }
    return cache;
}

QString TranslationCacheEntries::encode() const
{
    QString out;
    out += u'{';
    bool first = true;
    for (const auto& [key, text] : m_entries) {
        if (!first) {
            out += u',';
        }
        first = false;
        appendJsonString(out, key);
        out += u':';
        appendJsonString(out, text);
    }
    out += u'}';
    return out;
}

// A lookup does not move the entry, so reading a text does not protect it from eviction.
std::optional<QString> TranslationCacheEntries::value(const QString& key) const
{
    const auto it = m_index.constFind(key);
    if (it == m_index.constEnd()) {
        return std::nullopt;
    }
    return m_entries.at(*it).second;
}

void TranslationCacheEntries::set(const QString& key, const QString& text)
{
    const auto it = m_index.constFind(key);
    if (it != m_index.constEnd()) {
        // The entry keeps its old position, so rewriting a text does not make it newer.
        m_entries[*it].second = text;
        return;
    }
    // The size before appending is the position the new entry will get, so the index is filled
    // first.
    m_index.insert(key, m_entries.size());
    m_entries.append({key, text});
}

void TranslationCacheEntries::trimTo(qsizetype limit)
{
    if (m_entries.size() <= limit) {
        return;
    }
    // The oldest entries are at the front: with five entries and a limit of three, the first two
    // go.
    m_entries.remove(0, m_entries.size() - limit);
    // Each remaining entry has moved forward, so the old positions are all wrong.
    reindex();
}

void TranslationCacheEntries::reindex()
{
    m_index.clear();
    m_index.reserve(m_entries.size());
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        m_index.insert(m_entries.at(i).first, i);
    }
}
