#include "shared/widgets/rounded_image.h"

#include <QCache>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QPainterPath>
#include <QQmlEngine>

namespace {

constexpr qsizetype kCacheBytes = 32 * 1024 * 1024;

QCache<QUrl, QImage>& imageCache()
{
    static QCache<QUrl, QImage> cache(kCacheBytes);
    return cache;
}

void remember(const QUrl& url, const QImage& image)
{
    imageCache().insert(url, new QImage(image), qMax<qsizetype>(1, image.sizeInBytes()));
}

QImage readLocal(const QUrl& url)
{
    const QString path =
        url.scheme() == QLatin1String("qrc") ? QLatin1Char(':') + url.path() : url.toLocalFile();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return QImage::fromData(file.readAll());
}

} // namespace

RoundedImage::RoundedImage(QQuickItem* parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void RoundedImage::evictCached(const QUrl& url)
{
    imageCache().remove(url);
}

RoundedImage::~RoundedImage()
{
    abortReply();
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

void RoundedImage::load()
{
    abortReply();
    m_image = QImage();
    update();
    if (m_source.isEmpty() || !m_source.isValid()) {
        setStatus(m_source.isEmpty() ? Null : Error);
        return;
    }
    if (const QImage* cached = imageCache().object(m_source)) {
        finish(*cached);
        return;
    }
    const QString scheme = m_source.scheme();
    if (scheme == QLatin1String("file") || scheme == QLatin1String("qrc")) {
        const QImage image = readLocal(m_source);
        if (!image.isNull()) {
            remember(m_source, image);
        }
        finish(image);
        return;
    }
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) {
        setStatus(Error);
        return;
    }
    QQmlEngine* engine = qmlEngine(this);
    QNetworkAccessManager* network = engine ? engine->networkAccessManager() : nullptr;
    if (!network) {
        setStatus(Error);
        return;
    }
    setStatus(Loading);
    QNetworkRequest request(m_source);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    m_reply = network->get(request);
    connect(m_reply, &QNetworkReply::finished, this, &RoundedImage::onReplyFinished);
}

void RoundedImage::abortReply()
{
    if (QNetworkReply* reply = m_reply) {
        m_reply = nullptr;
        disconnect(reply, nullptr, this, nullptr);
        reply->abort();
        reply->deleteLater();
    }
}

void RoundedImage::onReplyFinished()
{
    QNetworkReply* reply = m_reply;
    m_reply = nullptr;
    if (!reply) {
        return;
    }
    reply->deleteLater();
    QImage image;
    if (reply->error() == QNetworkReply::NoError) {
        image = QImage::fromData(reply->readAll());
    }
    if (!image.isNull()) {
        remember(reply->request().url(), image);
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
