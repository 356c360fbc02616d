#pragma once

#include "features/user_search/models/searched_user.h"
#include "shared/models/keyed_list_model.h"

#include <QLocale>

// The recent searches for views, newest first, keyed by user id: what a recent search row shows,
// its time label in the interface language included.
class RecentSearchListModel final : public KeyedListModel<SearchedUser> {
    Q_OBJECT

public:
    enum Role {
        UserIdRole = Qt::UserRole + 1,
        NameRole,
        IdLineRole,
        AvatarUrlRole,
        InitialsRole,
        AvatarColorRole,
        TimeLabelRole,
    };
    Q_ENUM(Role)

    explicit RecentSearchListModel(QObject* parent = nullptr);

    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The interface language changed: every row's texts are told.
    void setLocale(const QLocale& locale);

protected:
    const QString& keyOf(const SearchedUser& user) const override { return user.id; }
    QList<int> changedRoles(const SearchedUser&, const SearchedUser&) const override { return {}; }

private:
    QLocale m_locale;
};
