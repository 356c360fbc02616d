#pragma once

#include "core/state/provider.h"

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <functional>

class QJSEngine;
class QQmlEngine;
class ProviderContainer;
class QTimer;

// The in-window banners of messages and friend requests, oldest first: the root view's overlay
// draws each row as a banner, the later ones above the earlier. A banner leaves when it is tapped
// (running its tap action), dragged away, or 4 s after it came, whichever is first. A banner
// belongs to the signed-in user's session (the container's SessionLifetime): it leaves, without
// its action, when that session ends.
class NotificationBannerPresenter final : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(int slideDuration READ slideDuration CONSTANT)
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)

public:
    enum Role { BannerIdRole = Qt::UserRole + 1, SenderNameRole, PreviewRole, IconRole };

    static constexpr std::chrono::milliseconds kLifetime{4000};
    static constexpr std::chrono::milliseconds kSlideDuration{300};

    // No default: QML (Qt 6.4) would make a default-constructible singleton with its constructor
    // instead of create(), and draw banners that no service ever shows.
    explicit NotificationBannerPresenter(QObject* parent, ProviderContainer* container = nullptr);
    ~NotificationBannerPresenter() override;

    static NotificationBannerPresenter* create(QQmlEngine* qmlEngine, QJSEngine* jsEngine);

    // The item the banners are drawn in, or null while no root view shows them.
    QQuickItem* overlay() const { return m_overlay; }
    Q_INVOKABLE void attachOverlay(QQuickItem* overlay);
    Q_INVOKABLE void detachOverlay(QQuickItem* overlay);

    static inline const QUrl kMessageIcon{
        QStringLiteral("qrc:/assets/icons/common/chat_bubble.svg")};

    // Adds a banner with `icon` on top of the others; its id.
    int show(const QString& senderName, const QString& preview, std::function<void()> onTap,
             const QUrl& icon = kMessageIcon);
    // Removes the banner and runs its tap action; nothing when it has gone already.
    Q_INVOKABLE void tap(int bannerId);
    // Removes the banner without opening anything.
    Q_INVOKABLE void dismiss(int bannerId);

    int slideDuration() const { return static_cast<int>(kSlideDuration.count()); }
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void countChanged();

private:
    struct Banner {
        int id = 0;
        QString senderName;
        QString preview;
        QUrl icon;
        std::function<void()> onTap;
        // A child of the presenter.
        QTimer* expiry = nullptr;
    };

    // Removes the banners whose session has ended.
    void dismissEnded();

    // The banner's tap action, when it was still shown.
    std::function<void()> take(int bannerId);

    QPointer<QQuickItem> m_overlay;
    QPointer<ProviderContainer> m_container;
    std::vector<Banner> m_banners;
    // The session of each banner, by banner id.
    QHash<int, QPointer<QObject>> m_sessions;
    int m_nextId = 1;
};

extern const Provider<NotificationBannerPresenter> notificationBannerPresenterProvider;
