/*
 * Gives QML text fields the group name rules by passing their questions on to group_name_rules; it
 * holds no state.
 */
#include "group_name_field.h"

#include "features/chat_info/utils/group_name_rules.h"

GroupNameField::GroupNameField(QObject* parent)
    : QObject(parent)
{}

int GroupNameField::maxCharacters()
{
    return group_name_rules::maxCharacters();
}

int GroupNameField::count(const QString& text) const
{
    return group_name_rules::characterCount(text);
}

QString GroupNameField::limited(const QString& text) const
{
    // Counted by the rules and not with QString::size(), which counts UTF-16 units and gives 2 for
    // U+1F600.
    return group_name_rules::characterCount(text) > maxCharacters()
               ? group_name_rules::cutToLimit(text)
               : text;
}

QString GroupNameField::problemKey(const QString& text) const
{
    // Trimmed first, so a name of spaces alone is reported as empty.
    const QString name = text.trimmed();
    if (name.isEmpty()) {
        return QStringLiteral("chatInfoNameEmpty");
    }
    if (!group_name_rules::isWithinLimit(name)) {
        return QStringLiteral("chatInfoNameTooLong");
    }
    return {};
}
