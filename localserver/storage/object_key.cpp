/*
 * Builds and checks the text keys under which stored files are addressed. Building normalises the
 * checksum, conversation id and file name into one spelling, and the check accepts a key only if
 * its parts agree with each other. Both rest on the same character tests, so a change to one side
 * must be matched in the other.
 */
#include "localserver/storage/object_key.h"

#include <QStringList>

#include <algorithm>

namespace localserver {

namespace {

bool isKeyCharacter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
           c == u'_' || c == u'-';
}

// Lower case only: build lowers the checksum first, while a key spelled with upper-case digits is
// refused.
bool isHexDigit(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f');
}

QString extensionOf(const QString& fileName)
{
    // Only the last dot counts, so "a.tar.GZ" gives "gz". A leading dot (".profile") or a trailing
    // one ("notes.") gives no extension.
    const qsizetype dot = fileName.lastIndexOf(u'.');
    if (dot <= 0 || dot == fileName.size() - 1)
        return {};
    return fileName.mid(dot + 1).toLower();
}

} // namespace

bool ObjectKey::isSha256Hex(const QString& text)
{
    return text.size() == 64 && std::all_of(text.begin(), text.end(), isHexDigit);
}

std::optional<QString> ObjectKey::build(const QString& checksum, const QString& conversationId,
                                        const QString& fileName)
{
    const QString sum = checksum.trimmed().toLower();
    const QString conversation = conversationId.trimmed();
    if (!isSha256Hex(sum) || conversation.isEmpty())
        return std::nullopt;
    QString safeConversation = conversation;
    for (QChar& c : safeConversation) {
        if (!isKeyCharacter(c))
            c = u'_';
    }
    // With a checksum starting "ab12", conversation "team:7" and file "Photo.JPG", the key is
    // objects/ab/12/, the full checksum, then /team_7.jpg.
    const QString extension = extensionOf(fileName);
    return QStringLiteral("objects/") + sum.left(2) + u'/' + sum.mid(2, 2) + u'/' + sum + u'/' +
           safeConversation + (extension.isEmpty() ? QString() : u'.' + extension);
}

bool ObjectKey::isWellFormed(const QString& text)
{
    const QStringList parts = text.split(u'/');
    // The size test comes first because the later tests index into the parts.
    if (parts.size() != 5 || parts[0] != QLatin1String("objects") || !isSha256Hex(parts[3]) ||
        parts[1] != parts[3].left(2) || parts[2] != parts[3].mid(2, 2))
        return false;
    // The last part is the conversation, made of key characters, and at most one extension.
    const QString& last = parts[4];
    const qsizetype dot = last.indexOf(u'.');
    const QString stem = dot < 0 ? last : last.left(dot);
    const QString extension = dot < 0 ? QString() : last.mid(dot + 1);
    if (stem.isEmpty() || !std::all_of(stem.begin(), stem.end(), isKeyCharacter))
        return false;
    if (dot >= 0 &&
        (extension.isEmpty() || extension.contains(u'.') || extension != extension.toLower()))
        return false;
    return std::none_of(extension.begin(), extension.end(),
                        [](QChar c) { return c == u'/' || c == u'\\' || c.unicode() < 0x20; });
}

} // namespace localserver
