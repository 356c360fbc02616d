/*
 * Derives the banner and counts from the item list afresh at each call.
 */
#include "features/chat/models/group_todo_state.h"

#include <algorithm>

qint64 GroupTodoState::totalCount() const
{
    // A stored total of 0 with two items gives 2.
    return total > 0 ? total : items.size();
}

std::optional<GroupTodoItem> GroupTodoState::bannerPreview() const
{
    // List order decides: if the first is completed and the second open, the second is shown.
    const auto open = std::find_if(items.cbegin(), items.cend(),
                                   [](const GroupTodoItem& item) { return !item.isCompleted; });
    if (open == items.cend()) {
        return std::nullopt;
    }
    return *open;
}

qint64 GroupTodoState::countActive(const QList<GroupTodoItem>& items)
{
    // Does not touch activeCount.
    return std::count_if(items.cbegin(), items.cend(),
                         [](const GroupTodoItem& item) { return !item.isCompleted; });
}

QString GroupTodoState::bannerPreviewTitle() const
{
    const std::optional<GroupTodoItem> preview = bannerPreview();
    return preview ? preview->title : QString();
}
