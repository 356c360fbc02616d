#pragma once

#include "core/state/provider.h"

#include <QString>
#include <QStringList>

class PreferenceStore;

// The emojis the user chose last, newest first, in the preference "chat_recent_emojis": one
// list for the whole installation, kept across sign-outs.
class RecentEmojisStorage final {
public:
    static inline const QString preferenceKey = QStringLiteral("chat_recent_emojis");

    explicit RecentEmojisStorage(PreferenceStore& preferences);

    // The stored list; empty when nothing (or something that is not a text list) is stored.
    QStringList readAll() const;
    // Replaces the stored list. Throws PreferenceStoreError when the write fails.
    void saveAll(const QStringList& emojis);

private:
    PreferenceStore& m_preferences;
};

extern const Provider<RecentEmojisStorage> recentEmojisStorageProvider;
