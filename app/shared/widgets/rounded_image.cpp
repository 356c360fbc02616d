#include "shared/widgets/rounded_image.h"

#include "shared/widgets/image_decoding.h"

#include <QCache>
#include <QGuiApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QPainterPath>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QtMath>

#include <utility>

namespace {

constexpr qsizetype kCacheBytes = 32 * 1024 * 1024;
// How far the network layer reads ahead of the item: without a limit it would take in a whole
// answer, however large, before the item could refuse it.
constexpr qint64 kReadAheadBytes = 1024 * 1024;

QCache<QString, QImage>& imageCache()
{
    static QCache<QString, QImage> cache(kCacheBytes);
    return cache;
}

// One entry per address and decoded size: a view of another size decodes its own.
QString cacheKey(const QString& address, const QSize& size)
{
    return QStringLiteral("%1x%2 ").arg(size.width()).arg(size.height()) + address;
}

void remember(const QString& key, const QImage& image)
{
    imageCache().insert(key, new QImage(image), qMax<qsizetype>(1, image.sizeInBytes()));
}

bool isWebAddress(const QUrl& url)
{
    const QString scheme = url.scheme();
    return url.isValid() && !url.host().isEmpty() &&
           (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

} // namespace

RoundedImage::RoundedImage(QQuickItem* parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void RoundedImage::evictCached(const QUrl& url)
{
    const QString suffix =
        QLatin1Char(' ') + (url.isLocalFile() ? url.toLocalFile() : url.toString());
    const QList<QString> keys = imageCache().keys();
    for (const QString& key : keys) {
        if (key.endsWith(suffix)) {
            imageCache().remove(key);
        }
    }
}

RoundedImage::~RoundedImage()
{
    abortReply();
    abortDecoding();
}

void RoundedImage::setSource(const QUrl& source)
{
    if (source == m_source) {
        return;
    }
    m_source = source;
    Q_EMIT sourceChanged();
    if (isComponentComplete()) {
        load();
    }
}

void RoundedImage::setLocalFile(const QString& path)
{
    if (path == m_localFile) {
        return;
    }
    m_localFile = path;
    Q_EMIT sourceChanged();
    if (isComponentComplete()) {
        load();
    }
}

QString RoundedImage::address() const
{
    return m_localFile.isEmpty() ? m_source.toString() : m_localFile;
}

void RoundedImage::setRadius(qreal radius)
{
    setCorner(m_radius, radius);
}

void RoundedImage::setTopLeftRadius(qreal radius)
{
    setCorner(m_topLeft, radius);
}

void RoundedImage::setTopRightRadius(qreal radius)
{
    setCorner(m_topRight, radius);
}

void RoundedImage::setBottomLeftRadius(qreal radius)
{
    setCorner(m_bottomLeft, radius);
}

void RoundedImage::setBottomRightRadius(qreal radius)
{
    setCorner(m_bottomRight, radius);
}

void RoundedImage::setCorner(qreal& corner, qreal radius)
{
    if (corner == radius) {
        return;
    }
    corner = radius;
    Q_EMIT shapeChanged();
    update();
}

void RoundedImage::setColor(const QColor& color)
{
    if (color == m_color) {
        return;
    }
    m_color = color;
    Q_EMIT shapeChanged();
    update();
}

QPainterPath RoundedImage::outline() const
{
    const qreal w = width();
    const qreal h = height();
    const qreal limit = qMin(w, h) / 2;
    const auto corner = [&](qreal own) {
        return qBound<qreal>(0, own < 0 ? m_radius : own, limit);
    };
    const qreal tl = corner(m_topLeft);
    const qreal tr = corner(m_topRight);
    const qreal br = corner(m_bottomRight);
    const qreal bl = corner(m_bottomLeft);
    QPainterPath path;
    path.moveTo(tl, 0);
    path.lineTo(w - tr, 0);
    path.arcTo(w - 2 * tr, 0, 2 * tr, 2 * tr, 90, -90);
    path.lineTo(w, h - br);
    path.arcTo(w - 2 * br, h - 2 * br, 2 * br, 2 * br, 0, -90);
    path.lineTo(bl, h);
    path.arcTo(0, h - 2 * bl, 2 * bl, 2 * bl, 270, -90);
    path.lineTo(0, tl);
    path.arcTo(0, 0, 2 * tl, 2 * tl, 180, -90);
    path.closeSubpath();
    return path;
}

void RoundedImage::componentComplete()
{
    QQuickPaintedItem::componentComplete();
    load();
}

void RoundedImage::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
    if (!isComponentComplete() || newGeometry.size() == oldGeometry.size() ||
        (m_status != Loading && m_status != Ready)) {
        return;
    }
    // A smaller item keeps the larger image; a larger one, or a first size, needs a new one.
    const QSize target = targetPixelSize();
    if (!target.isEmpty() && (m_target.isEmpty() || target.width() > m_target.width() ||
                              target.height() > m_target.height())) {
        load();
    }
}

QSize RoundedImage::targetPixelSize() const
{
    const qreal ratio = window() ? window()->effectiveDevicePixelRatio() : qApp->devicePixelRatio();
    const QSize target(qCeil(width() * ratio), qCeil(height() * ratio));
    return target.isEmpty() ? QSize() : target;
}

void RoundedImage::load()
{
    abortReply();
    abortDecoding();
    m_image = QImage();
    m_target = QSize();
    update();
    const bool local = !m_localFile.isEmpty();
    if (!local && m_source.isEmpty()) {
        setStatus(Null);
        return;
    }
    // An address from a peer never names a file or a resource of this computer.
    if (!local && !isWebAddress(m_source)) {
        setStatus(Error);
        return;
    }
    // Without a size there is nothing to decode for yet; the first size starts the load.
    setStatus(Loading);
    m_target = targetPixelSize();
    if (m_target.isEmpty()) {
        return;
    }
    if (const QImage* cached = imageCache().object(cacheKey(address(), m_target))) {
        finish(*cached);
        return;
    }
    if (local) {
        decode(image_decoding::decodeFile(m_localFile, m_target));
        return;
    }
    QQmlEngine* engine = qmlEngine(this);
    QNetworkAccessManager* network = engine ? engine->networkAccessManager() : nullptr;
    if (!network) {
        setStatus(Error);
        return;
    }
    QNetworkRequest request(m_source);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    m_reply = network->get(request);
    m_reply->setReadBufferSize(kReadAheadBytes);
    m_body.clear();
    connect(m_reply, &QNetworkReply::downloadProgress, this, &RoundedImage::onDownloadProgress);
    connect(m_reply, &QNetworkReply::readyRead, this, &RoundedImage::onReplyData);
    connect(m_reply, &QNetworkReply::finished, this, &RoundedImage::onReplyFinished);
}

void RoundedImage::abortReply()
{
    m_body.clear();
    if (QNetworkReply* reply = m_reply) {
        m_reply = nullptr;
        disconnect(reply, nullptr, this, nullptr);
        reply->abort();
        reply->deleteLater();
    }
}

void RoundedImage::abortDecoding()
{
    // The decoder runs to its end on the pool; its result is dropped with the watcher.
    if (QFutureWatcher<QImage>* watcher = m_decoding) {
        m_decoding = nullptr;
        disconnect(watcher, nullptr, this, nullptr);
        watcher->deleteLater();
    }
}

// An answer that says or turns out to be larger than an image may be is dropped at once, before
// the rest of it arrives.
void RoundedImage::onDownloadProgress(qint64, qint64 total)
{
    if (total > kMaxImageBytes) {
        refuseAnswer();
    }
}

void RoundedImage::onReplyData()
{
    if (!m_reply) {
        return;
    }
    m_body += m_reply->readAll();
    if (m_body.size() > kMaxImageBytes) {
        refuseAnswer();
    }
}

void RoundedImage::refuseAnswer()
{
    abortReply();
    m_body.clear();
    finish(QImage());
}

void RoundedImage::onReplyFinished()
{
    QNetworkReply* reply = m_reply;
    m_reply = nullptr;
    if (!reply) {
        return;
    }
    reply->deleteLater();
    QByteArray body = std::exchange(m_body, QByteArray()) + reply->readAll();
    if (reply->error() != QNetworkReply::NoError || body.size() > kMaxImageBytes) {
        finish(QImage());
        return;
    }
    decode(image_decoding::decodeData(std::move(body), m_target));
}

void RoundedImage::decode(QFuture<QImage> decoding)
{
    auto* watcher = new QFutureWatcher<QImage>(this);
    m_decoding = watcher;
    connect(watcher, &QFutureWatcher<QImage>::finished, this, &RoundedImage::onDecoded);
    watcher->setFuture(std::move(decoding));
}

void RoundedImage::onDecoded()
{
    QFutureWatcher<QImage>* watcher = m_decoding;
    m_decoding = nullptr;
    if (!watcher) {
        return;
    }
    watcher->deleteLater();
    const QFuture<QImage> decoded = watcher->future();
    const QImage image = decoded.resultCount() > 0 ? decoded.result() : QImage();
    if (!image.isNull()) {
        remember(cacheKey(address(), m_target), image);
    }
    finish(image);
}

void RoundedImage::finish(const QImage& image)
{
    m_image = image;
    setStatus(image.isNull() ? Error : Ready);
    update();
}

void RoundedImage::setStatus(Status status)
{
    if (status == m_status) {
        return;
    }
    m_status = status;
    Q_EMIT statusChanged();
}

void RoundedImage::paint(QPainter* painter)
{
    if (width() <= 0 || height() <= 0) {
        return;
    }
    const QPainterPath clip = outline();
    painter->setRenderHint(QPainter::Antialiasing);
    if (m_color.alpha() > 0) {
        painter->fillPath(clip, m_color);
    }
    if (m_status != Ready || m_image.isNull()) {
        return;
    }
    const QRectF target(0, 0, width(), height());
    // Cover: scale so the image fills the item, centred, cutting what sticks out.
    const QSizeF scaled =
        QSizeF(m_image.size()).scaled(target.size(), Qt::KeepAspectRatioByExpanding);
    const qreal scale = scaled.width() / m_image.width();
    const QSizeF visible(target.width() / scale, target.height() / scale);
    const QRectF source((m_image.width() - visible.width()) / 2,
                        (m_image.height() - visible.height()) / 2, visible.width(),
                        visible.height());
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->setClipPath(clip);
    painter->drawImage(target, m_image, source);
}
