#pragma once

#include "core/state/provider.h"

#include <QList>
#include <QString>

#include <functional>

// What other areas do once the user's new translation language was saved: the one-to-one chat in
// front tells its partner. The handle is made where the program is composed, so that the
// settings know nothing of the chat.
class TranslationLanguageFollowers final {
public:
    using Follower = std::function<void(const QString& language)>;

    void add(Follower follower);
    const QList<Follower>& followers() const { return m_followers; }

private:
    QList<Follower> m_followers;
};

extern const Provider<TranslationLanguageFollowers> translationLanguageFollowersProvider;
