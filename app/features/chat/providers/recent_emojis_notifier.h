#pragma once

#include "core/state/notifier.h"
#include "core/state/provider.h"

#include <QStringList>

class RecentEmojisStorage;

// The emoji panel's row of recent emojis: newest first, at most 8 after a choice. Lives for the
// whole run once created.
class RecentEmojisNotifier final : public Notifier<QStringList> {
    Q_OBJECT
    Q_PROPERTY(QStringList emojis READ state NOTIFY changed)

public:
    static constexpr qsizetype maxEmojis = 8;

    // Puts the emoji first (once) and stores the list; a failed write is logged and leaves the
    // previous stored list.
    Q_INVOKABLE void record(const QString& emoji);

protected:
    // The stored list as it is. The store answers reads from memory, so it is taken at once:
    // a choice made right after the panel opens then builds on the stored list instead of
    // being replaced by it, or replacing it.
    QStringList build(Ref& ref) override;

private:
    RecentEmojisStorage* m_storage = nullptr;
};

extern const Provider<RecentEmojisNotifier> recentEmojisProvider;
