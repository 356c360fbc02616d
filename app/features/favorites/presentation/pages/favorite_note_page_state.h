#pragma once

#include "core/state/provider_container.h"
#include "features/favorites/models/favorite_item.h"

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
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
// stays unstored.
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

public:
    enum class Status { Idle, Saving, Saved, Failed, Removed };
    Q_ENUM(Status)

    static constexpr int kSaveDelayMs = 800;

    explicit FavoriteNotePageState(QObject* parent = nullptr);
    ~FavoriteNotePageState() override;

    QVariant existing() const;
    void setExisting(const QVariant& existing);
    bool embedded() const { return m_embedded; }
    void setEmbedded(bool embedded);
    QString initialText() const { return m_existing ? m_existing->content : QString(); }
    Status status() const { return m_status; }
    QString statusText() const;
    // The id of the stored note; empty while none exists.
    QString favoriteId() const;

    // Any change of the field (text, cursor or selection): the save waits 800 ms more.
    Q_INVOKABLE void edited(const QString& text);
    // The back arrow: saves what is unsaved, waits for every save, then answers.
    Q_INVOKABLE void back();

    void classBegin() override {}
    void componentComplete() override;

    // For tests that drive the page without QML.
    void attach(ProviderContainer& container);

Q_SIGNALS:
    void changed();
    void existingChanged();

private:
    const AppLocalizations& texts() const;
    void saveNow();
    // Queues the field's text when it differs from what is stored; true when it did.
    bool saveIfNeeded();
    void setStatus(Status status);
    void finishBack();

    ProviderContainer* m_container = nullptr;
    std::optional<FavoriteItem> m_existing;
    bool m_embedded = false;
    QString m_text;
    Status m_status = Status::Idle;
    QTimer m_saveTimer;
    QPointer<FavoriteNoteSaver> m_saver;
    bool m_leaving = false;
    bool m_answered = false;
};
