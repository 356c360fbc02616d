#pragma once

#include "features/favorites/models/favorite_item.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQueue>
#include <QString>

#include <optional>

class ProviderContainer;

// The save queue of one note: texts are saved strictly one after the other, in the order they
// were queued, so the note is created before any change of its text goes out. The first save of
// a new note creates it; later saves change its text; an empty text removes a stored note. The
// queue outlives its page (a text queued as the page goes is still saved) and deletes itself
// once it has nothing left and its page is gone. A save queued under one user never goes out
// after that user's session ended.
class FavoriteNoteSaver final : public QObject {
    Q_OBJECT

public:
    enum class Outcome { Saved, Failed, Removed };

    FavoriteNoteSaver(ProviderContainer& container, const std::optional<FavoriteItem>& existing);

    // The id of the stored note; empty while none exists.
    const QString& favoriteId() const { return m_favoriteId; }
    // The text the backend holds, as far as is known.
    const QString& lastSavedContent() const { return m_lastSavedContent; }
    bool isIdle() const { return !m_running && m_queue.isEmpty(); }

    // Queues `text` (trimmed by the caller) when it differs from what is stored: a non-empty
    // text is saved, an empty one removes the stored note. False when nothing was queued.
    bool enqueueIfChanged(const QString& text);
    // The page is gone: the queue finishes and then deletes itself.
    void release();

Q_SIGNALS:
    void finished(Outcome outcome);
    void drained();

private:
    QCoro::Task<void> drain();
    QCoro::Task<Outcome> save(QString text);
    bool sessionEnded() const;

    QPointer<ProviderContainer> m_container;
    QString m_userId;
    QString m_favoriteId;
    QString m_lastSavedContent;
    // Sent as the new note's message id, so a create sent again finds the note it made.
    QString m_noteKey;
    // The last text queued, so the same text is not queued twice while it waits.
    QString m_lastQueued;
    QQueue<QString> m_queue;
    bool m_running = false;
    bool m_released = false;
};
