#include "features/messages/data/manual_unread_mark_storage.h"

#include "core/platform/preference_store.h"
#include "core/state/provider_container.h"
#include "core/storage/platform_store_providers.h"

#include <QStringList>

#include <algorithm>

const Provider<ManualUnreadMarkStorage>
    manualUnreadMarkStorageProvider(QStringLiteral("manualUnreadMarkStorage"), [](Ref& ref) {
        return std::make_unique<ManualUnreadMarkStorage>(ref.read(preferenceStoreProvider));
    });

ManualUnreadMarkStorage::ManualUnreadMarkStorage(PreferenceStore& preferences)
    : m_preferences(preferences)
{}

QString ManualUnreadMarkStorage::keyFor(const QString& userId)
{
    return QStringLiteral("manual_unread_marks:v1:") + userId;
}

QCoro::Task<QSet<QString>> ManualUnreadMarkStorage::read(QString userId)
{
    if (userId.isEmpty()) {
        co_return {};
    }
    const std::optional<QStringList> stored = m_preferences.getStringList(keyFor(userId));
    if (!stored) {
        co_return {};
    }
    co_return QSet<QString>(stored->cbegin(), stored->cend());
}

QCoro::Task<void> ManualUnreadMarkStorage::save(QString userId, QSet<QString> marks)
{
    if (userId.isEmpty()) {
        co_return;
    }
    QStringList sorted(marks.cbegin(), marks.cend());
    std::sort(sorted.begin(), sorted.end());
    m_preferences.setStringList(keyFor(userId), sorted);
}
