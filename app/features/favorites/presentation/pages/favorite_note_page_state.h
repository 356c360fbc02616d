#pragma once

#include "core/state/provider_container.h"
#include "features/favorites/models/favorite_item.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QQuickItem>
#include <QString>
#include <QTimer>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <optional>

class AppLocalizations;
class FavoriteNoteSaver;

// The note page without pixels: the text saves itself 800 ms after the last change (a new note
// is created by its first save), the header shows how the last save went, and going back waits
// for the saves and then answers whether a stored note exists: embedded by bringing back the
// favourites page (reloaded when a note exists), as a route as its pop value. Emptying a stored
// note removes it ("Note deleted"), since the backend keeps no empty note; a note never stored
// stays unstored. A note longer than the backend takes is not sent: the counter and the status
// say so while typing. Going back with text that is not stored (a failed save, a note too long)
// asks first, and the page stays unless the user discards the text.
class FavoriteNotePageState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(QVariant existing READ existing WRITE setExisting NOTIFY existingChanged)
    Q_PROPERTY(bool embedded READ embedded WRITE setEmbedded NOTIFY changed)
    // The field's text when the page opens; the field is given it once.
    Q_PROPERTY(QString initialText READ initialText NOTIFY existingChanged)
    Q_PROPERTY(Status status READ status NOTIFY changed)
    Q_PROPERTY(QString statusText READ statusText NOTIFY changed)
    // "length / limit" once the note nears the limit, else empty; `overLimit` past it.
    Q_PROPERTY(QString counterText READ counterText NOTIFY lengthChanged)
    Q_PROPERTY(bool overLimit READ overLimit NOTIFY lengthChanged)

public:
    enum class Status { Idle, Saving, Saved, Failed, Removed, TooLong };
    Q_ENUM(Status)

    static constexpr int kSaveDelayMs = 800;
    // The backend refuses a note of more UTF-16 code units, counted after trimming.
    static constexpr int kMaxLength = 10000;
    // The counter shows from this length on.
    static constexpr int kCounterFrom = 9000;

    explicit FavoriteNotePageState(QObject* parent = nullptr);
    ~FavoriteNotePageState() override;

    QVariant existing() const;
    void setExisting(const QVariant& existing);
    bool embedded() const { return m_embedded; }
    void setEmbedded(bool embedded);
    QString initialText() const { return m_existing ? m_existing->content : QString(); }
    Status status() const { return m_status; }
    QString statusText() const;
    QString counterText() const;
    bool overLimit() const { return m_text.trimmed().size() > kMaxLength; }
    // The id of the stored note; empty while none exists.
    QString favoriteId() const;

    // Any change of the field (text, cursor or selection): the save waits 800 ms more.
    Q_INVOKABLE void edited(const QString& text);
    // The back arrow: saves what is unsaved, waits for every save, then answers. Text left
    // unstored is discarded only when the user says so in a dialog over `context`; without a
    // context the page stays.
    Q_INVOKABLE void back(QQuickItem* context = nullptr);

    void classBegin() override {}
    void componentComplete() override;

    // For tests that drive the page without QML.
    void attach(ProviderContainer& container);

Q_SIGNALS:
    void changed();
    void existingChanged();
    void lengthChanged();

private:
    const AppLocalizations& texts() const;
    void saveNow();
    // Queues the field's text when it differs from what is stored; true when it did.
    bool saveIfNeeded();
    void setStatus(Status status);
    void finishBack();
    // Typed text the backend does not hold.
    bool hasUnsavedText() const;
    QCoro::Task<void> askBeforeDiscarding();
    void answerBack();

    ProviderContainer* m_container = nullptr;
    std::optional<FavoriteItem> m_existing;
    bool m_embedded = false;
    QString m_text;
    Status m_status = Status::Idle;
    QTimer m_saveTimer;
    QPointer<FavoriteNoteSaver> m_saver;
    QPointer<QQuickItem> m_backContext;
    bool m_leaving = false;
    bool m_asking = false;
    bool m_answered = false;
};
