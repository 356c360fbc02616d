#include "core/network/json_member_order.h"

#include "core/network/json_text.h"

#include <QList>
#include <QSet>

#include <optional>

namespace json_member_order {
namespace {

// Walks the text once, keeping the chain of open objects and lists from the top-level object to
// where it stands (on the heap, so deep nesting never costs stack), and collects the member
// names of the objects that the path leads to.
class KeyScanner {
public:
    KeyScanner(QStringView text, const QStringList& path)
        : m_text(text)
        , m_path(path)
    {}

    QStringList scan()
    {
        skipBlanks();
        if (!atChar(u'{')) {
            return {};
        }
        while (m_pos < m_text.size()) {
            const QChar c = m_text.at(m_pos);
            if (c == u'"') {
                if (!readString()) {
                    return {};
                }
                continue;
            }
            ++m_pos;
            if (c == u'{' || c == u'[') {
                open(c == u'{');
            } else if (c == u'}' || c == u']') {
                m_open.removeLast();
                if (m_open.isEmpty()) {
                    return m_keys;
                }
            } else if (c == u',') {
                m_open.last().key.reset();
            }
        }
        return {};
    }

private:
    struct Container {
        bool isObject = false;
        bool onPath = false;        // every member name from the top down to here followed the path
        qsizetype depth = 0;        // how many member names lead here
        std::optional<QString> key; // the member whose value is being read
    };

    bool atChar(char16_t c) const { return m_pos < m_text.size() && m_text.at(m_pos) == c; }

    void skipBlanks()
    {
        while (m_pos < m_text.size() && m_text.at(m_pos).isSpace()) {
            ++m_pos;
        }
    }

    void open(bool isObject)
    {
        Container opened{.isObject = isObject, .onPath = false, .depth = 0, .key = std::nullopt};
        if (m_open.isEmpty()) {
            opened.onPath = isObject;
        } else {
            const Container& parent = m_open.last();
            opened.depth = parent.depth + 1;
            opened.onPath = isObject && parent.onPath && parent.key &&
                            parent.depth < m_path.size() && *parent.key == m_path.at(parent.depth);
        }
        m_open.append(std::move(opened));
    }

    // Reads the string at the position; when an object's member name, notes it.
    bool readString()
    {
        const qsizetype start = m_pos++;
        bool escaped = false;
        for (;;) {
            if (m_pos >= m_text.size()) {
                return false;
            }
            const QChar c = m_text.at(m_pos++);
            if (c == u'"') {
                break;
            }
            if (c == u'\\') {
                escaped = true;
                ++m_pos;
            }
        }
        const QStringView quoted = m_text.sliced(start, m_pos - start);
        skipBlanks();
        if (m_open.isEmpty() || !m_open.last().isObject || !atChar(u':')) {
            return true;
        }
        ++m_pos;
        Container& object = m_open.last();
        QString name = escaped ? decode(quoted) : quoted.sliced(1, quoted.size() - 2).toString();
        if (object.onPath && object.depth == m_path.size() && !m_seen.contains(name)) {
            m_seen.insert(name);
            m_keys.append(name);
        }
        object.key = std::move(name);
        return true;
    }

    static QString decode(QStringView quoted)
    {
        const json_text::ParseResult parsed = json_text::parse(quoted);
        return parsed.value && parsed.value->isString() ? parsed.value->toString() : QString();
    }

    QStringView m_text;
    const QStringList& m_path;
    qsizetype m_pos = 0;
    QList<Container> m_open;
    QStringList m_keys;
    QSet<QString> m_seen;
};

} // namespace

QStringList keysAt(QStringView json, const QStringList& path)
{
    return KeyScanner(json, path).scan();
}

} // namespace json_member_order
