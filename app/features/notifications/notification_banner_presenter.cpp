/*
 * Holds the banners on screen as rows of a list model, which QML reads through the singleton that
 * create() fetches from the engine's container. show() appends a row, starts its expiry timer and
 * ties the banner to the current session. Tap, dismissal, expiry and the end of the session all
 * remove a row through take(), so whichever comes first wins and the later ones find nothing.
 * Banner ids, not rows, identify a banner throughout, because rows shift as earlier banners leave.
 */
#include "features/notifications/notification_banner_presenter.h"

#include "core/logger/app_logger.h"
#include "core/state/provider_container.h"
#include "core/state/qml_engine_container.h"
#include "core/state/session_lifetime.h"

#include <QQmlEngine>
#include <QTimer>

const Provider<NotificationBannerPresenter> notificationBannerPresenterProvider(
    QStringLiteral("notificationBannerPresenter"), [](Ref& ref) {
        return std::make_unique<NotificationBannerPresenter>(nullptr, &ref.container());
    });

NotificationBannerPresenter::NotificationBannerPresenter(QObject* parent,
                                                         ProviderContainer* container)
    : QAbstractListModel(parent)
    , m_container(container)
{}

NotificationBannerPresenter::~NotificationBannerPresenter() = default;

NotificationBannerPresenter* NotificationBannerPresenter::create(QQmlEngine* qmlEngine,
                                                                 QJSEngine* jsEngine)
{
    Q_UNUSED(jsEngine);
    ProviderContainer* container = containerOfQmlEngine(qmlEngine);
    if (!container) {
        AppLogger::e(QStringLiteral("NotificationBannerPresenter needs an AppEngine"));
        return nullptr;
    }
    auto& presenter = container->read(notificationBannerPresenterProvider);
    // The presenter is held by its provider through a unique_ptr. Without this the QML engine
    // would take ownership of the singleton and delete it too.
    QQmlEngine::setObjectOwnership(&presenter, QQmlEngine::CppOwnership);
    return &presenter;
}

void NotificationBannerPresenter::attachOverlay(QQuickItem* overlay)
{
    m_overlay = overlay;
}

void NotificationBannerPresenter::detachOverlay(QQuickItem* overlay)
{
    // Only the overlay now attached may clear the pointer, so a view that detaches late does not
    // remove the overlay of the view that replaced it.
    if (m_overlay == overlay) {
        m_overlay = nullptr;
    }
}

int NotificationBannerPresenter::show(const QString& senderName, const QString& preview,
                                      std::function<void()> onTap, const QUrl& icon)
{
    const int id = m_nextId++;
    auto* expiry = new QTimer(this);
    expiry->setSingleShot(true);
    expiry->setInterval(kLifetime);
    // The timer carries the id, not the row: if banner 1 leaves first, banner 2 moves from row 1
    // to row 0 and its timer still finds it.
    connect(expiry, &QTimer::timeout, this, [this, id] { dismiss(id); });
    expiry->start();

    if (m_container) {
        SessionLifetime* session = &m_container->read(sessionLifetimeProvider);
        m_sessions.insert(id, session);
        // Banners of one session share a single connection; a unique connection needs the member
        // function here, as Qt cannot compare lambdas.
        connect(session, &QObject::destroyed, this, &NotificationBannerPresenter::dismissEnded,
                Qt::UniqueConnection);
    }

    const int row = static_cast<int>(m_banners.size());
    beginInsertRows({}, row, row);
    m_banners.push_back({id, senderName, preview, icon, std::move(onTap), expiry});
    endInsertRows();
    // The count property reads rowCount(), so its signal follows the insertion.
    Q_EMIT countChanged();
    return id;
}

void NotificationBannerPresenter::tap(int bannerId)
{
    // The row is already gone when the action runs, so the action may show or dismiss banners, and
    // a second tap on the same id gets an empty function.
    if (const std::function<void()> onTap = take(bannerId)) {
        onTap();
    }
}

void NotificationBannerPresenter::dismiss(int bannerId)
{
    take(bannerId);
}

void NotificationBannerPresenter::dismissEnded()
{
    // Ids are gathered first because take() removes from m_sessions, which must not change while
    // it is iterated. Qt clears QPointers before it emits destroyed, so the ended session already
    // reads as null.
    QList<int> ended;
    for (auto session = m_sessions.cbegin(); session != m_sessions.cend(); ++session) {
        if (!session.value()) {
            ended.append(session.key());
        }
    }
    for (const int bannerId : std::as_const(ended)) {
        take(bannerId);
    }
}

std::function<void()> NotificationBannerPresenter::take(int bannerId)
{
    const auto found =
        std::find_if(m_banners.begin(), m_banners.end(),
                     [bannerId](const Banner& banner) { return banner.id == bannerId; });
    if (found == m_banners.end()) {
        return {};
    }
    const int row = static_cast<int>(found - m_banners.begin());
    // Moved out before the erase below destroys the banner that holds it. A banner shown without a
    // container has no session entry and keeps its action.
    std::function<void()> onTap = std::move(found->onTap);
    // A banner of an ended session opens nothing.
    if (const auto session = m_sessions.constFind(bannerId);
        session != m_sessions.cend() && !session.value()) {
        onTap = {};
    }
    m_sessions.remove(bannerId);
    // The expiry may be what is running now: it goes once the event loop is back.
    found->expiry->stop();
    found->expiry->deleteLater();
    beginRemoveRows({}, row, row);
    m_banners.erase(found);
    endRemoveRows();
    Q_EMIT countChanged();
    return onTap;
}

int NotificationBannerPresenter::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_banners.size());
}

QVariant NotificationBannerPresenter::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= static_cast<int>(m_banners.size())) {
        return {};
    }
    const Banner& banner = m_banners[static_cast<size_t>(index.row())];
    switch (role) {
    case BannerIdRole:
        return banner.id;
    case SenderNameRole:
        return banner.senderName;
    case PreviewRole:
        return banner.preview;
    case IconRole:
        return banner.icon;
    default:
        return {};
    }
}

QHash<int, QByteArray> NotificationBannerPresenter::roleNames() const
{
    return {{BannerIdRole, "bannerId"},
            {SenderNameRole, "senderName"},
            {PreviewRole, "preview"},
            {IconRole, "icon"}};
}
