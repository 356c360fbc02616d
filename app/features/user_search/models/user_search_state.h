#pragma once

#include "features/user_search/models/searched_user.h"
#include "features/user_search/models/user_search_status.h"

#include <QMetaType>
#include <QObject>
#include <QString>

#include <optional>

// One people search: where it stands, the text typed or searched, the user found and the message
// key of a failure.
class UserSearchState {
    Q_GADGET
    Q_PROPERTY(UserSearchStatus status MEMBER status)
    Q_PROPERTY(QString query MEMBER query)
    Q_PROPERTY(QString errorKey READ errorKeyOrEmpty)
    Q_PROPERTY(bool showIdleContent READ showIdleContent)

public:
    UserSearchStatus status = UserSearchStatus::idle;
    QString query;
    std::optional<SearchedUser> result;
    std::optional<QString> errorKey;

    QString errorKeyOrEmpty() const { return errorKey.value_or(QString()); }
    // Idle with a blank query: the page shows its hint.
    bool showIdleContent() const
    {
        return status == UserSearchStatus::idle && query.trimmed().isEmpty();
    }

    bool operator==(const UserSearchState& other) const = default;
};

Q_DECLARE_METATYPE(UserSearchState)
