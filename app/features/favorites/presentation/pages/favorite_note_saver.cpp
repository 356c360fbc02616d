/*
 * Works through the texts of one note with a single coroutine: enqueueIfChanged() filters and
 * queues them, drain() takes them one at a time, and save() makes each a create, an update or a
 * removal, depending on the text and on m_favoriteId. save() reads that id when a text's turn
 * comes, so a text queued while the create is running goes out as an update. The object may be
 * gone after a co_await, so members are touched again only behind a QPointer check.
 */
#include "features/favorites/presentation/pages/favorite_note_saver.h"

#include "core/logger/app_logger.h"
#include "core/state/provider_container.h"
#include "features/auth/providers/auth_notifier.h"
#include "features/favorites/data/favorites_repository.h"
#include "features/favorites/models/favorite_exception.h"
#include "features/favorites/providers/favorites_notifier.h"

#include <QCoroTask>
#include <QUuid>

namespace {

QString newNoteKey()
{
    return QStringLiteral("note_") + QUuid::createUuid().toString(QUuid::WithoutBraces);
}

} // namespace

// m_lastQueued starts as the stored text, so a note opened and left unchanged queues nothing. The
// user id is fixed here for sessionEnded() to compare with later.
FavoriteNoteSaver::FavoriteNoteSaver(ProviderContainer& container,
                                     const std::optional<FavoriteItem>& existing)
    : m_container(&container)
    , m_userId(container.read(authProvider).state().userOrEmpty().id)
    , m_favoriteId(existing ? existing->id : QString())
    , m_lastSavedContent(existing ? existing->content : QString())
    , m_noteKey(newNoteKey())
    , m_lastQueued(m_lastSavedContent)
{}

bool FavoriteNoteSaver::sessionEnded() const
{
    if (!m_container) {
        return true;
    }
    const AuthState& auth = m_container->read(authProvider).state();
    return auth.status() != AuthStatus::authenticated || auth.userOrEmpty().id != m_userId;
}

// Compares with the last queued text, not the last saved one: with "a" stored and "ab" on its way,
// a return to "a" must still be queued. An empty text is also queued while a create is running,
// since the note may exist by its turn.
bool FavoriteNoteSaver::enqueueIfChanged(const QString& text)
{
    if (text == m_lastQueued) {
        return false;
    }
    // Emptying a note that was never stored leaves nothing to remove.
    if (text.isEmpty() && m_favoriteId.isEmpty() && isIdle()) {
        return false;
    }
    m_lastQueued = text;
    m_queue.enqueue(text);
    if (!m_running) {
        drain();
    }
    return true;
}

void FavoriteNoteSaver::release()
{
    m_released = true;
    if (isIdle()) {
        deleteLater();
    }
}

QCoro::Task<void> FavoriteNoteSaver::drain()
{
    QPointer self(this);
    m_running = true;
    while (!m_queue.isEmpty()) {
        const QString text = m_queue.dequeue();
        const Outcome outcome = co_await save(text);
        if (!self) {
            co_return;
        }
        Q_EMIT finished(outcome);
    }
    // Cleared before drained() goes out, so that isIdle() already holds for its handlers.
    m_running = false;
    Q_EMIT drained();
    if (m_released) {
        deleteLater();
    }
}

QCoro::Task<FavoriteNoteSaver::Outcome> FavoriteNoteSaver::save(QString text)
{
    QPointer self(this);
    if (sessionEnded()) {
        AppLogger::w(QStringLiteral("Save favorite note dropped: the session ended"));
        co_return Outcome::Failed;
    }
    if (text.isEmpty() && m_favoriteId.isEmpty()) {
        // The note was never stored (or is gone already).
        m_lastSavedContent.clear();
        co_return Outcome::Removed;
    }
    try {
        if (text.isEmpty()) {
            // Through the list holder, so the favourites list drops the note as well.
            FavoritesNotifier& favorites = m_container->read(favoritesProvider);
            const QString favoriteId = m_favoriteId;
            co_await favorites.remove(favoriteId);
            if (!self) {
                co_return Outcome::Removed;
            }
            m_favoriteId.clear();
            m_lastSavedContent.clear();
            // A fresh key, so text typed after the removal makes a new note instead of matching
            // the removed one.
            m_noteKey = newNoteKey();
            co_return Outcome::Removed;
        }
        FavoritesRepository& repository = m_container->read(favoritesRepositoryProvider);
        if (m_favoriteId.isEmpty()) {
            const FavoriteDraft draft = FavoriteDraft::note(text, m_noteKey);
            FavoriteItem created = co_await repository.addFavorite(draft);
            if (!self) {
                co_return Outcome::Saved;
            }
            m_favoriteId = created.id;
            // A create sent again after a lost answer finds the note with its earlier text.
            if (created.content != text && !m_favoriteId.isEmpty()) {
                // The id is kept by now, so if this update fails the next try changes the note
                // rather than creating it again.
                const QString favoriteId = m_favoriteId;
                co_await repository.updateContent(favoriteId, text);
                if (!self) {
                    co_return Outcome::Saved;
                }
            }
        } else {
            const QString favoriteId = m_favoriteId;
            co_await repository.updateContent(favoriteId, text);
            if (!self) {
                co_return Outcome::Saved;
            }
        }
        m_lastSavedContent = text;
        co_return Outcome::Saved;
    } catch (const FavoriteException& error) {
        AppLogger::w(u"Save favorite note failed: " + error.messageKey());
    }
    // With a newer text waiting, m_lastQueued must go on naming that one, or it could be queued
    // twice.
    if (self && m_queue.isEmpty()) {
        // The next pause in typing, going back or leaving tries this text again.
        m_lastQueued = m_lastSavedContent;
    }
    co_return Outcome::Failed;
}
