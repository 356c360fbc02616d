#pragma once

#include "core/state/notifier.h"
#include "core/state/provider.h"
#include "features/user_search/models/user_search_state.h"

#include <QCoroTask>
#include <QString>

// The one people search of the program, shared by the pages that find users; each page resets
// it when it opens. The latest search decides: an answer to an earlier search, or one that
// arrives after the session ended, changes nothing. A found user is kept among the signed-in
// user's recent searches. The search is reset when the session ends. Lives for the whole run.
class UserSearchNotifier final : public Notifier<UserSearchState> {
    Q_OBJECT
    Q_PROPERTY(UserSearchState state READ state NOTIFY changed)

public:
    // A blank text resets; any other text becomes the query as typed, nothing else changes.
    void updateQuery(const QString& text);
    // Searches the trimmed text (nothing for a blank one): loading, then found, not found or
    // an error with its message key. Never throws.
    QCoro::Task<void> search(QString text);
    // Back to idle with an empty query.
    void reset();

protected:
    UserSearchState build(Ref& ref) override;

private:
    void keepAmongRecent(const SearchedUser& user);

    // Counts searches and resets; an answer for an earlier count is dropped.
    quint64 m_generation = 0;
};

extern const Provider<UserSearchNotifier> userSearchProvider;
