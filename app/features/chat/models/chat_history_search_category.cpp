/*
 * Maps categories to their enumerator names and back through Qt's meta-object data, so renaming an
 * enumerator also changes the text that is written and accepted.
 */
#include "features/chat/models/chat_history_search_category.h"

#include <QMetaEnum>

namespace chat_history_search_category {

QString name(ChatHistorySearchCategory category)
{
    return QString::fromLatin1(
        QMetaEnum::fromType<ChatHistorySearchCategory>().valueToKey(static_cast<int>(category)));
}

ChatHistorySearchCategory fromKey(const QString& key)
{
    bool known = false;
    const int value = QMetaEnum::fromType<ChatHistorySearchCategory>().keyToValue(
        key.toLatin1().constData(), &known);
    // keyToValue also accepts scoped and combined spellings; only a plain name counts.
    if (!known || name(static_cast<ChatHistorySearchCategory>(value)) != key) {
        // A scoped spelling ending in `::date` lands here even if Qt resolves it, because the name
        // `date` differs from the key.
        return ChatHistorySearchCategory::search;
    }
    return static_cast<ChatHistorySearchCategory>(value);
}

} // namespace chat_history_search_category
