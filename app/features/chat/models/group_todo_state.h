#pragma once

#include "features/chat/models/group_todo_item.h"

#include <QList>
#include <QObject>
#include <QString>

#include <optional>

// The to-dos of one conversation as its holder publishes them: newest additions first after
// local changes, else in the backend's order. Immutable: every change makes a new value.
class GroupTodoState {
    Q_GADGET
    Q_PROPERTY(bool isLoading MEMBER isLoading CONSTANT)
    Q_PROPERTY(bool isMutating MEMBER isMutating CONSTANT)
    Q_PROPERTY(QString errorKey READ errorKeyOrEmpty CONSTANT)
    Q_PROPERTY(qint64 total MEMBER total CONSTANT)
    Q_PROPERTY(qint64 activeCount MEMBER activeCount CONSTANT)
    Q_PROPERTY(qint64 totalCount READ totalCount CONSTANT)
    // The chat's to-do banner: its title is the first open to-do's, empty when there is none.
    Q_PROPERTY(bool hasBannerPreview READ hasBannerPreview CONSTANT)
    Q_PROPERTY(QString bannerPreviewTitle READ bannerPreviewTitle CONSTANT)

public:
    QList<GroupTodoItem> items;
    bool isLoading = true;
    bool isMutating = false;
    std::optional<QString> errorKey;
    qint64 total = 0;
    qint64 activeCount = 0;

    // `total` when above 0, else the number of items.
    qint64 totalCount() const;
    // The first to-do that is not completed.
    std::optional<GroupTodoItem> bannerPreview() const;
    bool hasBannerPreview() const { return bannerPreview().has_value(); }
    QString bannerPreviewTitle() const;
    QString errorKeyOrEmpty() const { return errorKey.value_or(QString()); }

    // The number of items that are not completed.
    static qint64 countActive(const QList<GroupTodoItem>& items);

    friend bool operator==(const GroupTodoState&, const GroupTodoState&) = default;
};
