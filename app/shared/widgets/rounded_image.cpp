/*
 * Loads an image from a local file or a web address, decodes it for the item's pixel size and
 * paints it inside a rounded outline. Changes of source, fill mode or size can lead to load, which
 * drops the work in progress and then tries the shared cache, the file or the network. Network
 * bytes gather in m_body until the reply finishes; files and complete bodies go through decode to
 * the thread pool, and onDecoded caches the result. finish then publishes image, natural size and
 * status and requests a repaint.
 */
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

// The cache's cost unit is bytes of decoded pixels, as remember passes them, not the size of the
// encoded files.
constexpr qsizetype kCacheBytes = 32 * 1024 * 1024;
// How far the network layer reads ahead of the item: without a limit it would take in a whole
// answer, however large, before the item could refuse it.
constexpr qint64 kReadAheadBytes = 1024 * 1024;

using image_decoding::DecodedImage;

QCache<QString, DecodedImage>& imageCache()
{
    static QCache<QString, DecodedImage> cache(kCacheBytes);
    return cache;
}

// One entry per address, decoded size and fit: a view of another size decodes its own.
QString cacheKey(const QString& address, const QSize& size, RoundedImage::FillMode mode)
{
    // An 80 x 80 Contain entry has a key of "80x80c " followed by the address. evictCached relies
    // on the space and on the address coming last.
    return QStringLiteral("%1x%2%3 ")
               .arg(size.width())
               .arg(size.height())
               .arg(mode == RoundedImage::Contain ? QStringLiteral("c") : QString()) +
           address;
}

void remember(const QString& key, const DecodedImage& decoded)
{
    // The cache owns the new object and may delete it within insert if it exceeds the whole
    // budget, so callers go on with their own copy. The cost is at least 1.
    imageCache().insert(key, new DecodedImage(decoded),
                        qMax<qsizetype>(1, decoded.image.sizeInBytes()));
}

bool isWebAddress(const QUrl& url)
{
    // QUrl keeps schemes in lower case, so the plain comparison is enough. Addresses without a
    // host fail too.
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
    // The text must match what address() yields for the same image, a plain path for local files.
    // Matching the end of the key finds the entries of different sizes and fits together.
    const QString suffix =
        QLatin1Char(' ') + (url.isLocalFile() ? url.toLocalFile() : url.toString());
    // The list of keys is a copy, so removing entries does not disturb the loop.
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
    if (!m_naturalSize.isEmpty()) {
        m_naturalSize = QSize();
        Q_EMIT naturalSizeChanged();
    }
    // Until the component is complete, other properties may still be unset; componentComplete then
    // starts a single load with the final values.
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
    // A local file takes precedence over the source. The result is also part of the cache key.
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

// Works on the member passed by reference, so the five radius setters share one check and one
// notification. A negative value for a single corner makes outline fall back to m_radius.
void RoundedImage::setCorner(qreal& corner, qreal radius)
{
    if (corner == radius) {
        return;
    }
    corner = radius;
    Q_EMIT shapeChanged();
    update();
}

void RoundedImage::setBorderColor(const QColor& color)
{
    if (color == m_borderColor) {
        return;
    }
    m_borderColor = color;
    Q_EMIT shapeChanged();
    update();
}

void RoundedImage::setBorderWidth(qreal width)
{
    if (width == m_borderWidth) {
        return;
    }
    m_borderWidth = width;
    Q_EMIT shapeChanged();
    update();
}

void RoundedImage::setFillMode(FillMode mode)
{
    if (mode == m_fillMode) {
        return;
    }
    m_fillMode = mode;
    Q_EMIT fillModeChanged();
    if (isComponentComplete()) {
        load();
    }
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

// Builds the path at the origin, clockwise from the top edge, and shifts it by inset at the end.
// Corners shrink by the inset and are limited to half the shorter side: a 40 x 40 item with radius
// 30 gets corners of 20, which is a circle.
QPainterPath RoundedImage::outline(qreal inset) const
{
    const qreal w = width() - 2 * inset;
    const qreal h = height() - 2 * inset;
    const qreal limit = qMax<qreal>(0, qMin(w, h) / 2);
    const auto corner = [&](qreal own) {
        return qBound<qreal>(0, (own < 0 ? m_radius : own) - inset, limit);
    };
    const qreal tl = corner(m_topLeft);
    const qreal tr = corner(m_topRight);
    const qreal br = corner(m_bottomRight);
    const qreal bl = corner(m_bottomLeft);
    QPainterPath path;
    path.moveTo(tl, 0);
    path.lineTo(w - tr, 0);
    // Qt measures angles counter-clockwise from three o'clock, so starting at 90 with a sweep of
    // -90 runs from the top to the right side.
    path.arcTo(w - 2 * tr, 0, 2 * tr, 2 * tr, 90, -90);
    path.lineTo(w, h - br);
    path.arcTo(w - 2 * br, h - 2 * br, 2 * br, 2 * br, 0, -90);
    path.lineTo(bl, h);
    path.arcTo(0, h - 2 * bl, 2 * bl, 2 * bl, 270, -90);
    path.lineTo(0, tl);
    path.arcTo(0, 0, 2 * tl, 2 * tl, 180, -90);
    path.closeSubpath();
    path.translate(inset, inset);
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
    // Items with status Null or Error are left alone: a new size gives them nothing to load.
    if (!isComponentComplete() || newGeometry.size() == oldGeometry.size() ||
        (m_status != Loading && m_status != Ready)) {
        return;
    }
    // A smaller item keeps the larger image; a larger one, or a first size, needs a new one.
    const QSize target = targetPixelSize();
    // An empty m_target means that load is still waiting for a size. Otherwise one larger side is
    // enough: after a decode for 80 x 80, a change to 100 x 60 loads again.
    if (!target.isEmpty() && (m_target.isEmpty() || target.width() > m_target.width() ||
                              target.height() > m_target.height())) {
        load();
    }
}

QSize RoundedImage::targetPixelSize() const
{
    // Converts logical to device pixels, rounding up: a width of 33 at ratio 1.5 gives 50. Outside
    // a window the application's ratio stands in.
    const qreal ratio = window() ? window()->effectiveDevicePixelRatio() : qApp->devicePixelRatio();
    const QSize target(qCeil(width() * ratio), qCeil(height() * ratio));
    return target.isEmpty() ? QSize() : target;
}

void RoundedImage::load()
{
    // Old work is cancelled before any state changes, so a late reply or decoder result cannot
    // land in the new load.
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
    // Kept in a member because the decoder, the cache key and geometryChange must refer to the
    // same size, even if the item is resized meanwhile.
    m_target = targetPixelSize();
    if (m_target.isEmpty()) {
        return;
    }
    if (const DecodedImage* cached =
            imageCache().object(cacheKey(address(), m_target, m_fillMode))) {
        finish(*cached);
        return;
    }
    if (local) {
        decode(image_decoding::decodeFile(m_localFile, m_target, fit()));
        return;
    }
    // The network manager belongs to the QML engine, so an item without an engine cannot fetch and
    // ends in Error.
    QQmlEngine* engine = qmlEngine(this);
    QNetworkAccessManager* network = engine ? engine->networkAccessManager() : nullptr;
    if (!network) {
        setStatus(Error);
        return;
    }
    QNetworkRequest request(m_source);
    // Follows redirects, but not from https to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    m_reply = network->get(request);
    // With a bounded buffer the transfer pauses when it is full, so onReplyData has to keep
    // emptying it.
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
        // Clearing the member and disconnecting come first because abort() emits finished, which
        // would otherwise run onReplyFinished for a reply given up on purpose.
        m_reply = nullptr;
        disconnect(reply, nullptr, this, nullptr);
        reply->abort();
        reply->deleteLater();
    }
}

void RoundedImage::abortDecoding()
{
    // The decoder runs to its end on the pool; its result is dropped with the watcher.
    if (QFutureWatcher<DecodedImage>* watcher = m_decoding) {
        m_decoding = nullptr;
        // Without this, a finished signal from the old watcher could reach onDecoded, which reads
        // m_decoding and would take the newer watcher for the one that finished.
        disconnect(watcher, nullptr, this, nullptr);
        watcher->deleteLater();
    }
}

// An answer that says or turns out to be larger than an image may be is dropped at once, before
// the rest of it arrives.
void RoundedImage::onDownloadProgress(qint64, qint64 total)
{
    // The total is -1 when the server gives no length; the check then passes and onReplyData
    // counts the bytes instead.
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
    // A default DecodedImage has a null image, which finish turns into the Error status.
    finish(DecodedImage());
}

void RoundedImage::onReplyFinished()
{
    QNetworkReply* reply = m_reply;
    m_reply = nullptr;
    if (!reply) {
        return;
    }
    reply->deleteLater();
    // Bytes may remain in the reply that onReplyData has not collected, so they are appended here
    // and the size is checked once more.
    QByteArray body = std::exchange(m_body, QByteArray()) + reply->readAll();
    if (reply->error() != QNetworkReply::NoError || body.size() > kMaxImageBytes) {
        finish(DecodedImage());
        return;
    }
    decode(image_decoding::decodeData(std::move(body), m_target, fit()));
}

image_decoding::Fit RoundedImage::fit() const
{
    return m_fillMode == Contain ? image_decoding::Fit::Contain : image_decoding::Fit::Cover;
}

void RoundedImage::decode(QFuture<DecodedImage> decoding)
{
    auto* watcher = new QFutureWatcher<DecodedImage>(this);
    m_decoding = watcher;
    // Connected before setFuture, so that the signal of a future that is already finished is not
    // missed.
    connect(watcher, &QFutureWatcher<DecodedImage>::finished, this, &RoundedImage::onDecoded);
    watcher->setFuture(std::move(decoding));
}

void RoundedImage::onDecoded()
{
    QFutureWatcher<DecodedImage>* watcher = m_decoding;
    m_decoding = nullptr;
    if (!watcher) {
        return;
    }
    watcher->deleteLater();
    const QFuture<DecodedImage> future = watcher->future();
    // A future that ended without a result would have nothing to return, so it counts as a failed
    // decode.
    const DecodedImage decoded = future.resultCount() > 0 ? future.result() : DecodedImage();
    if (!decoded.image.isNull()) {
        // The key still describes this decode, because a load started for another address, size or
        // fit drops the old watcher. Failures are not cached, so a later load tries again.
        remember(cacheKey(address(), m_target, m_fillMode), decoded);
    }
    finish(decoded);
}

void RoundedImage::finish(const DecodedImage& decoded)
{
    m_image = decoded.image;
    // Updated before the status, so handlers that react to Ready already see the matching natural
    // size. A failed load leaves the value as it was.
    if (!decoded.image.isNull() && decoded.naturalSize != m_naturalSize) {
        m_naturalSize = decoded.naturalSize;
        Q_EMIT naturalSizeChanged();
    }
    setStatus(decoded.image.isNull() ? Error : Ready);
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
    if (m_status == Ready && !m_image.isNull()) {
        // paintImage sets a clip; restoring the painter keeps it from cutting into the border
        // drawn afterwards.
        painter->save();
        paintImage(painter, clip);
        painter->restore();
    }
    if (m_borderWidth > 0 && m_borderColor.alpha() > 0) {
        painter->setBrush(Qt::NoBrush);
        painter->setPen(QPen(m_borderColor, m_borderWidth));
        // A stroke is centred on its path, so half the width as inset keeps it inside the item: a
        // border of 2 runs along inset 1 and covers 0 to 2.
        painter->drawPath(outline(m_borderWidth / 2));
    }
}

void RoundedImage::paintImage(QPainter* painter, const QPainterPath& clip)
{
    const QRectF target(0, 0, width(), height());
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->setClipPath(clip);
    if (m_fillMode == Contain) {
        // Contain: the whole image, as large as fits, centred.
        const QSizeF fitted = QSizeF(m_image.size()).scaled(target.size(), Qt::KeepAspectRatio);
        const QRectF placed((target.width() - fitted.width()) / 2,
                            (target.height() - fitted.height()) / 2, fitted.width(),
                            fitted.height());
        painter->drawImage(placed, m_image);
        return;
    }
    // Cover: scale so the image fills the item, centred, cutting what sticks out.
    const QSizeF scaled =
        QSizeF(m_image.size()).scaled(target.size(), Qt::KeepAspectRatioByExpanding);
    // The crop is computed in image pixels. A 400 x 200 image in a 100 x 100 item scales to 200 x
    // 100, so scale is 0.5, the visible part is 200 x 200 and it starts at x = 100.
    const qreal scale = scaled.width() / m_image.width();
    const QSizeF visible(target.width() / scale, target.height() / scale);
    const QRectF source((m_image.width() - visible.width()) / 2,
                        (m_image.height() - visible.height()) / 2, visible.width(),
                        visible.height());
    painter->drawImage(target, m_image, source);
}
