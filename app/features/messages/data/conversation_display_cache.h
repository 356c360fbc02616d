#pragma once

#include "core/state/provider.h"
#include "features/conversation/models/group_member_info.h"
#include "features/messages/models/conversation_peer_profile.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

class PreferenceStore;

// The signed-in user's stored group titles, peer profiles and group avatar members: one JSON
// object per kind in the preference store, under the kind's key + "_" + the user id. An empty
// user id names no entry: reads give nothing and writes store nothing. An entry that cannot be
// read is logged, removed and read as empty; a failed write is only logged.
class ConversationDisplayCache final {
public:
    static const QString kDisplayNamesKey;
    static const QString kPeerProfilesKey;
    static const QString kGroupAvatarsKey;

    explicit ConversationDisplayCache(PreferenceStore& preferences);

    static QString keyFor(const QString& prefix, const QString& userId);

    QCoro::Task<QHash<QString, QString>> readDisplayNames(QString userId);
    QCoro::Task<void> saveDisplayNames(QString userId, QHash<QString, QString> titles);
    QCoro::Task<QHash<QString, ConversationPeerProfile>> readPeerProfiles(QString userId);
    QCoro::Task<void> savePeerProfiles(QString userId,
                                       QHash<QString, ConversationPeerProfile> profiles);
    QCoro::Task<QHash<QString, QList<GroupMemberInfo>>> readGroupAvatars(QString userId);
    QCoro::Task<void> saveGroupAvatars(QString userId,
                                       QHash<QString, QList<GroupMemberInfo>> avatars);
    // Removes the user's three entries, each even when another fails; the first failure of the
    // store passes to the caller. Until the user's entries are read again (the next sign-in),
    // writes for the user are dropped: a look-up that ends while the sign-out finishes must not
    // store the signed-out user's data again.
    QCoro::Task<void> clearAll(QString userId);

private:
    // Decodes the entry's object with `decode` (which throws JsonDecodeError on a value of the
    // wrong type); an unreadable entry is logged with `failureLog`, removed and read as empty.
    template <class Map>
    Map readEntry(const QString& key, const QString& failureLog,
                  Map (*decode)(const QJsonObject& object));
    void removeBroken(const QString& key, const QString& failureLog, const QString& problem);
    void writeObject(const QString& key, const QJsonObject& object);

    PreferenceStore& m_preferences;
    QSet<QString> m_cleared;
};

extern const Provider<ConversationDisplayCache> conversationDisplayCacheProvider;
